// The lines a backup and a restore show the user as they go: each step in Portuguese, the files
// they put in or take out of the archive named in the program's words, never the archiver's own
// English ("adding: ...", "inflating: ..."). On SQLite and MariaDB. OVINTRA_USES_MARIADB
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
        QStringList daCopia;
        const Copias::Acompanhamento c{[&](const QString& l) { daCopia << l; }, {}, {}};
        auto copia = Copias::fazCopia(copiasteste::ambiente(), 7, copiasteste::kUtil, pasta.path(), copiasteste::kDia, c);
        OVINTRA_VERIFICA(copia);
        testsupport::fechaLigacoesPartilhadas();
        // The backup's lines too: the files it puts in the archive in the program's words.
        const QString todasDaCopia = daCopia.join(QLatin1Char('\n'));
        QVERIFY2(daCopia.contains(QString::fromUtf8("Guardado no arquivo: Fact.rpx")), qPrintable(todasDaCopia));
        QVERIFY2(!todasDaCopia.contains(QLatin1String("adding"), Qt::CaseInsensitive), qPrintable(todasDaCopia));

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
