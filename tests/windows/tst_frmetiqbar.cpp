// The barcode labels window: it opens with the settings file's port and template, "&Ok" writes
// the labels to the port, saves the settings and closes; a failure is shown and the window
// stays with nothing saved; "&Cancel" writes nothing.
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "windows/documentos/FrmEtiqBar.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace tst_frmetiqbar {

QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TstFrmEtiqBar : public QObject {
    Q_OBJECT

private slots:
    void imprimeEGuarda()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        testsupport::PromptRoteiro prompt;
        QTemporaryDir d;
        const QString cfg = d.filePath(QStringLiteral("Etiq.cfg"));
        const QString modelo = d.filePath(QStringLiteral("m.prn"));
        const QString porta = d.filePath(QStringLiteral("saida.txt"));
        {
            QFile f(modelo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#COD# #QTD#\r\n");
        }
        {
            QFile f(cfg);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(("port=" + porta + "\r\nETIQ=" + d.filePath(QStringLiteral("velho.prn")) + "\r\n").toUtf8());
        }
        const std::vector<Movimentos::LinhaEtiqBar> linhas{{QStringLiteral("A1"), QStringLiteral("x"), QStringLiteral("2")},
                                                           {}};
        {
            // The template named in the file is gone: the failure is shown, nothing saved.
            FrmEtiqBar w(e.bd(), linhas, cfg);
            QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("cmbPort"))->currentText(), porta);
            auto* etiq = w.findChild<QLineEdit*>(QStringLiteral("txtEtiq"));
            QCOMPARE(etiq->text(), d.filePath(QStringLiteral("velho.prn")));
            w.findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
            QCOMPARE(prompt.textos().size(), 1);
            QCOMPARE(w.result(), int(QDialog::Rejected));
            QVERIFY(!QFile::exists(porta));
            QVERIFY(le(cfg).startsWith("port="));

            prompt.limpa();
            etiq->setText(modelo);
            w.findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
            QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.textos().join(QLatin1Char('\n'))));
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QCOMPARE(le(porta), QByteArray("\"A1\" 2\r\n"));
            QCOMPARE(le(cfg), ("Port=" + porta + "\r\netiq=" + modelo + "\r\n").toUtf8());
        }
        {
            // The port is now a file: replacing it is asked, and "Não" writes nothing.
            FrmEtiqBar w(e.bd(), linhas, cfg);
            prompt.responde(Prompt::Nao);
            w.findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
            QCOMPARE(prompt.mostrados().size(), 1);
            QCOMPARE(w.result(), int(QDialog::Rejected));
            QCOMPARE(le(porta), QByteArray("\"A1\" 2\r\n"));
        }
        {
            QFile::remove(porta);
            FrmEtiqBar w(e.bd(), linhas, cfg);
            w.findChild<QComboBox*>(QStringLiteral("cmbPort"))->setEditText(d.filePath(QStringLiteral("outra.txt")));
            w.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
            QVERIFY(!QFile::exists(porta));
            QVERIFY(!QFile::exists(d.filePath(QStringLiteral("outra.txt"))));
            QCOMPARE(le(cfg), ("Port=" + porta + "\r\netiq=" + modelo + "\r\n").toUtf8());
        }
    }
};

OVINTRA_SUITE(TstFrmEtiqBar)

} // namespace tst_frmetiqbar
#include "tst_frmetiqbar.moc"
