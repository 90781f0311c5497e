// Fixtures of the print dialog's suites: a company with invoices (type 1, layout "Factura") of
// customers with and without an e-mail address, a printer that writes each job to its own PDF
// file, and the answer to the dialog once an opener shows it modally.
#pragma once

#include "data/regras/OrdemCriacao.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "data/Chaves.h"
#include "data/documentos/ImprimeDocumentos.h"
#include "windows/documentos/FrmDocPrint.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace testedocprint {

inline constexpr int kFactura = 1;

// The title of a PDF file: the print job's name ("<program> Factura <number> <copy name>").
inline QString tituloPdf(const QString& ficheiro)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {ficheiro});
    p.waitForFinished(30000);
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("Title:")))
            return l.mid(6).trimmed();
    return {};
}

// Invoices numbered as given, each of customer 1 (with an address) or, for the numbers in
// semEmail, of customer 2 (without one); the invoice type with copies vias; the layout in the
// installation's layouts folder.
inline void preparaFacturas(testsupport::EmpresaTeste& empresa, const QStringList& numeros, int vias = 1,
                            const QStringList& semEmail = {})
{
    QSqlDatabase db = empresa.bd();
    Terceiros::Ficha comEmail = testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente 1"));
    comEmail.email = QStringLiteral("um@cliente.pt");
    testsupport::gravaTerceiro(db, comEmail);
    testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 2, QStringLiteral("Cliente 2")));
    testsupport::executa(db, QStringLiteral("UPDATE vreldocstk SET DOC_VIAS = ? WHERE DOC_COD = ?"), {vias, kFactura});
    // The invoices written by hand: numbered as the test gives them, with a stored total of 10.
    for (int i = 0; i < numeros.size(); ++i) {
        const int cliente = semEmail.contains(numeros[i]) ? 2 : 1;
        const QVariant chave = empresa.chavesGuid() ? QVariant(Chaves::novoGuid()) : QVariant(i + 1);
        testsupport::executa(db,
                             Regras::sqlInsereOrdenado(Dialecto::tipoDe(db), QStringLiteral("vrelcabstk"),
                                                       QStringLiteral("CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, "
                                                                      "DATA_DOC_S, TIPTER_S, NRCLI_S, "
                                                                      "NOME_CLIENTE_S, MOEDA_S, LIQU_TD"),
                                                       QStringLiteral("?, ?, ?, ?, 'CLI', ?, ?, 1, 10")),
                             {chave, kFactura, numeros[i], QDate(2026, 5, 4), cliente, QStringLiteral("Cliente %1").arg(cliente)});
        testsupport::executa(db,
                             QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, CODART_LS, DESIGNACAO_LS, "
                                            "QUANTIDADE_LS, PRECO_LS) VALUES (?, 1, 'A1', ?, 1, 10)"),
                             {chave, QStringLiteral("Artigo da factura %1").arg(numeros[i])});
    }
    const QString origem = qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts/factura.rpx");
    QVERIFY2(QFile::copy(origem, empresa.instalacao().pastaLayouts() + QStringLiteral("/factura.rpx")), qPrintable(origem));
}

// A printer maker whose every job goes to a PDF file of its own, in order; the printer names
// asked for are kept.
struct ImpressoraPdf {
    Movimentos::OpcoesEmissao opcoes()
    {
        Movimentos::OpcoesEmissao o;
        o.criaImpressora = [this](const QString& nome) -> ResultadoDe<std::unique_ptr<QPrinter>> {
            nomes << nome;
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            trabalhos << saida.filePath(QStringLiteral("trabalho%1.pdf").arg(trabalhos.size() + 1));
            p->setOutputFileName(trabalhos.last());
            return p;
        };
        return o;
    }
    // The titles of the jobs, in order.
    QStringList titulos() const
    {
        QStringList t;
        for (const QString& f : trabalhos)
            t << tituloPdf(f);
        return t;
    }

    QTemporaryDir saida;
    QStringList trabalhos;
    QStringList nomes;
};

// Runs responde on the print dialog once the next modal window is up (an opener's exec); the
// dialog it met, or nullptr when the modal window was something else (then it is closed).
class RespostaDialogo {
public:
    explicit RespostaDialogo(std::function<void(FrmDocPrint&)> responde)
        : m_responde(std::move(responde))
    {
        QTimer::singleShot(0, &m_contexto, [this] { tenta(); });
    }
    bool mostrado() const { return m_mostrado; }

private:
    void tenta()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w && ++m_tentativas < 200) {
            QTimer::singleShot(10, &m_contexto, [this] { tenta(); });
            return;
        }
        auto* d = qobject_cast<FrmDocPrint*>(w);
        if (!d) {
            if (w)
                w->close();
            return;
        }
        m_mostrado = true;
        // Under Xvfb, OVINTRA_PAUSA_ECRA milliseconds to take a screenshot of the dialog.
        if (const int ms = qEnvironmentVariableIntValue("OVINTRA_PAUSA_ECRA"); ms > 0)
            QTest::qWait(ms);
        m_responde(*d);
        if (d->isVisible())
            d->reject();
    }

    QObject m_contexto;   // the pending timers go with the answer
    std::function<void(FrmDocPrint&)> m_responde;
    bool m_mostrado = false;
    int m_tentativas = 0;
};

} // namespace testedocprint
