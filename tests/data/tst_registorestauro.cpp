// The lines a restore shows the user as it goes: each step in Portuguese, the files it takes
// out of the archive named in the program's words, never the extractor's own English
// ("inflating: ..."). On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "CopiasTeste.h"

#include "support/Resultados.h"
#include "support/Suites.h"

#include <QTemporaryDir>
#include <QTest>

namespace tst_registorestauro {

class TstRegistoRestauro : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void linhasEmPortugues_data() { testsupport::linhasTiposBD(); }
    void linhasEmPortugues()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, false, 7);
        QVERIFY(empresa.aberta());
        QVERIFY(copiasteste::registaEmpresa(empresa.principal()));
        QVERIFY(testsupport::escreveFicheiro(empresa.instalacao().pastaLayouts() + QStringLiteral("/Fact.rpx"), "<f/>"));
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, copiasteste::kUtil, pasta.path(), copiasteste::kDia);
        OVINTRA_VERIFICA(copia);
        testsupport::fechaLigacoesPartilhadas();

        QStringList linhas;
        const Copias::Acompanhamento a{[&](const QString& l) { linhas << l; }, {}, {}};
        OVINTRA_VERIFICA(Copias::restaura(copiasteste::ambiente(), {copia->arquivo, 7, true, copiasteste::kAdmin}, a));
        const QString base = tipo == QLatin1String("sqlite") ? QStringLiteral("vrel7.db") : QStringLiteral("vrel7.sql");
        const QString todas = linhas.join(QLatin1Char('\n'));
        QVERIFY2(linhas.contains(QString::fromUtf8("A extrair a base de dados...")), qPrintable(todas));
        QVERIFY2(linhas.contains(QString::fromUtf8("Extraído do arquivo: ") + base), qPrintable(todas));
        QVERIFY2(linhas.contains(QString::fromUtf8("Extraído do arquivo: Fact.rpx")), qPrintable(todas));
        QVERIFY2(linhas.contains(QString::fromUtf8("Restauro terminado.")), qPrintable(todas));
        for (const char* ingles : {"inflating", "testing:", "extracting"})
            QVERIFY2(!todas.contains(QLatin1String(ingles), Qt::CaseInsensitive), qPrintable(todas));
    }
};

OVINTRA_SUITE(TstRegistoRestauro)

} // namespace tst_registorestauro
#include "tst_registorestauro.moc"
