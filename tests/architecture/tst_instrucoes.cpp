// Every statement of the program with values goes through the dialect module's runner
// (Dialecto::corre), which on the MySQL kind sends plain text: no source file of the program
// prepares a statement or binds a value itself, except the dialect module's runner and the
// runner of a layout's own SELECT, which lets the server prepare it to refuse one that writes.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include "support/Suites.h"

namespace tst_instrucoes {

class TstInstrucoes : public QObject {
    Q_OBJECT
private slots:
    void semPreparacaoForaDoDialecto()
    {
        const QString raiz = QString::fromLocal8Bit(qgetenv("OVINTRA_SOURCE_DIR"));
        QVERIFY2(!raiz.isEmpty(), "OVINTRA_SOURCE_DIR is not set");
        const QStringList permitidos{QStringLiteral("src/data/DialectoExecucao.cpp"), QStringLiteral("src/data/ConsultaLayout.cpp")};
        static const QRegularExpression proibido(QStringLiteral("\\.prepare\\s*\\(|addBindValue\\s*\\(|\\bbindValue\\s*\\("));
        QStringList achados;
        int ficheiros = 0;
        QDirIterator it(raiz + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString caminho = it.next();
            const QString relativo = caminho.mid(raiz.size() + 1);
            ++ficheiros;
            if (permitidos.contains(relativo))
                continue;
            QFile f(caminho);
            QVERIFY(f.open(QIODevice::ReadOnly));
            int linha = 0;
            while (!f.atEnd()) {
                ++linha;
                const QString l = QString::fromUtf8(f.readLine());
                if (proibido.match(l).hasMatch() && !l.trimmed().startsWith(QLatin1String("//")))
                    achados << QStringLiteral("%1:%2: %3").arg(relativo).arg(linha).arg(l.trimmed());
            }
        }
        QVERIFY(ficheiros > 50);
        QVERIFY2(achados.isEmpty(), qPrintable(achados.join(QLatin1Char('\n'))));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstInstrucoes)

} // namespace tst_instrucoes
#include "tst_instrucoes.moc"
