// The users' permissions and the closing date, behind the administrator's password: what the
// services store for a user with no rows and for a changed one, what they read back, how the
// password is checked (a hash, an old clear password replaced by its hash, an empty or Null
// one, none stored), the users the save refuses, a save that fails half-way (nothing of that
// database written), and the rows taking effect in the services that read them (third-party
// save, article deletion, document save, the register's types, the company list) while the
// same user's rights in another company stay as they were. The closing date is stored on a
// company without a parameter row, moves both ways and refuses a document dated on it.
// On SQLite and MariaDB. OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "base/Senhas.h"
#include "data/ModBD.h"
#include "data/administracao/Administrador.h"
#include "data/administracao/Fecho.h"
#include "data/administracao/Permissoes.h"
#include "data/artigos/Artigos.h"
#include "data/documentos/Manutencao.h"
#include "data/empresa/AberturaEmpresa.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/Permissao.h"
#include "data/terceiros/FichaTerceiro.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QSqlQuery>

namespace tst_permissoes {

using namespace Administracao;
using testsupport::conta;
using testsupport::valor;

namespace {

const QString kSenha = QStringLiteral("Chave Mestra");

// The users and companies of the main database: the administrator (1), Bruno (5), Ana (7), the
// reserved user (100); companies 1, 2 and 3.
bool preparaPrincipal(QSqlDatabase principal, const QVariant& senhaAdministrador = Senhas::cria(kSenha))
{
    if (!testsupport::executa(principal, QStringLiteral("DELETE FROM mainutilizadores"))
        || !testsupport::executa(principal, QStringLiteral("DELETE FROM mainempresas")))
        return false;
    const QList<QVariantList> utilizadores{{1, QStringLiteral("Administrador"), senhaAdministrador, QStringLiteral("ADMIN")},
                                           {5, QStringLiteral("Bruno"), QStringLiteral("x"), QStringLiteral("OPERA1")},
                                           {7, QStringLiteral("Ana"), QStringLiteral("x"), QStringLiteral("OPERA1")},
                                           {100, QStringLiteral("Oculto"), QStringLiteral("x"), QStringLiteral("ADMIN")}};
    for (const QVariantList& u : utilizadores)
        if (!testsupport::executa(principal,
                                  QStringLiteral("INSERT INTO mainutilizadores (UTILCOD, UTILNOME, UTILPASSW, UTILPERM) "
                                                 "VALUES (?, ?, ?, ?)"),
                                  u))
            return false;
    const QList<QVariantList> empresas{{1, QStringLiteral("Empresa Um")}, {2, QStringLiteral("Empresa Dois")},
                                       {3, QString::fromUtf8("Armazém Três")}};
    for (const QVariantList& e : empresas)
        if (!testsupport::executa(principal, QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (?, ?)"), e))
            return false;
    return true;
}

// The user's rows of vrelperm: "doc:tabela" for a hidden type, "0:tabela:C,A,E" for an area.
QStringList linhasPerm(QSqlDatabase db, int codUtil)
{
    QStringList r;
    ResultadoDe<QSqlQuery> q = testsupport::consulta(
        db, QStringLiteral("SELECT Doc, Tabela, PermC, PermA, PermE FROM vrelperm WHERE CodUtil = ? ORDER BY Doc, Tabela"),
        {codUtil});
    if (!q)
        return {q.mensagem};
    QSqlQuery c = std::move(*q);
    while (c.next()) {
        if (c.value(0).toInt() != 0)
            r << QStringLiteral("%1:%2").arg(c.value(0).toInt()).arg(c.value(1).toInt());
        else
            r << QStringLiteral("0:%1:%2,%3,%4")
                     .arg(c.value(1).toInt())
                     .arg(c.value(2).toInt())
                     .arg(c.value(3).toInt())
                     .arg(c.value(4).toInt());
    }
    return r;
}

// The rows of permiemp of the user: "aplica:emp:permi".
QStringList linhasEmp(QSqlDatabase principal, int codUtil)
{
    QStringList r;
    ResultadoDe<QSqlQuery> q = testsupport::consulta(
        principal, QStringLiteral("SELECT aplica, emp, permi FROM permiemp WHERE util = ? ORDER BY aplica, emp"), {codUtil});
    if (!q)
        return {q.mensagem};
    QSqlQuery c = std::move(*q);
    while (c.next())
        r << QStringLiteral("%1:%2:%3").arg(c.value(0).toInt()).arg(c.value(1).toInt()).arg(c.value(2).toInt());
    return r;
}

QStringList areasSemRecusa()
{
    return {QStringLiteral("0:1:0,0,0"), QStringLiteral("0:2:0,0,0"), QStringLiteral("0:3:0,0,0"), QStringLiteral("0:4:0,0,0"),
            QStringLiteral("0:5:0,0,0")};
}

QList<int> codigos(const QList<ItemPermissao>& itens)
{
    QList<int> r;
    for (const ItemPermissao& i : itens)
        r << i.codigo;
    return r;
}

QList<int> codigosEmpresas(QSqlDatabase principal, qint16 codUtil)
{
    const ResultadoDe<QList<Empresas::Item>> l = Empresas::lista(principal, codUtil);
    QList<int> r;
    if (l)
        for (const Empresas::Item& i : *l)
            r << i.codigo;
    return r;
}

QList<int> tiposVendas(QSqlDatabase db, qint16 codUtil)
{
    const ResultadoDe<QList<Manutencao::TipoDocumento>> l = Manutencao::tiposDaAba(db, 1, codUtil);
    QList<int> r;
    if (l)
        for (const Manutencao::TipoDocumento& t : *l)
            r << t.codigo;
    return r;
}

Resultado gravaTerceiroComo(QSqlDatabase db, qint32 codigo, qint16 utilizador)
{
    Terceiros::PedidoGravacao p;
    p.ficha = testsupport::terceiro(QStringLiteral("CLI"), codigo, QStringLiteral("Cliente %1").arg(codigo));
    p.textoCodigo = QString::number(codigo);
    p.codigoCarregado = codigo;
    p.utilizador = utilizador;
    p.hoje = QDate::currentDate();
    Terceiros::ChamadasGravacao c;
    c.avisa = [](const Prompt::Mensagem&) {};
    c.confirmaAlteracao = [](const Prompt::Mensagem&) { return true; };
    return Terceiros::grava(db, p, c);
}

// Opens company codigo on the shared company connection, as the main window does.
bool abreEmpresa(int codigo)
{
    ModMain::ctx().iCodEmpresa = qint16(codigo);
    const ModBD::ResultadoAbertura r = ModBD::AbreBDEmpresa();
    if (!r)
        QTest::qFail(qPrintable(r.mensagem), __FILE__, __LINE__);
    return r.ok;
}

} // namespace

class TstPermissoes : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // A user with no rows: every type shown, every operation allowed, no company barred; a save
    // without a change writes the five area rows with 0 and nothing else. The lists leave out
    // the administrator and the reserved user and come by name.
    void semLinhas_data() { testsupport::linhasTiposBD(); }
    void semLinhas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QSqlDatabase principal = e.principal();
        QVERIFY(preparaPrincipal(principal));

        const ResultadoDe<ListasPermissoes> l = listasPermissoes(principal, db);
        OVINTRA_VERIFICA(l);
        QCOMPARE(codigos(l->utilizadores), (QList<int>{7, 5}));
        QCOMPARE(codigos(l->empresas), (QList<int>{3, 2, 1}));
        QCOMPARE(l->tipos.size(), conta(db, QStringLiteral("SELECT COUNT(*) FROM vreldocstk")));
        QVERIFY(l->tipos.size() > 5);

        ResultadoDe<Permissoes> p = lePermissoes(principal, db, 5);
        OVINTRA_VERIFICA(p);
        QVERIFY(*p == Permissoes{});

        OVINTRA_VERIFICA(gravaPermissoes(principal, db, kSenha, 5, *p));
        QCOMPARE(linhasPerm(db, 5), areasSemRecusa());
        QCOMPARE(linhasEmp(principal, 5), QStringList());
        p = lePermissoes(principal, db, 5);
        OVINTRA_VERIFICA(p);
        QVERIFY(*p == Permissoes{});
    }

    // Each area and operation as the administrator's grid stores it (row Tabela, flag column) is
    // the one the services ask about: one cell refused refuses that operation of that area only.
    void areasEOperacoes_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("operacao");
        QTest::addColumn<QString>("legenda");
        using Regras::AreaPermissao;
        using Regras::OperacaoPermissao;
        const QList<QPair<AreaPermissao, QString>> areas{{AreaPermissao::TiposDocumento, QStringLiteral("Documentos")},
                                                         {AreaPermissao::Terceiros, QStringLiteral("Terceiros")},
                                                         {AreaPermissao::Artigos, QStringLiteral("Artigos")},
                                                         {AreaPermissao::Movimentos, QStringLiteral("Movimentos")},
                                                         {AreaPermissao::ContaCorrente, QStringLiteral("Contas Correntes")}};
        const QList<QPair<OperacaoPermissao, QString>> operacoes{{OperacaoPermissao::Criar, QStringLiteral("Criar")},
                                                                 {OperacaoPermissao::Alterar, QStringLiteral("Alterar")},
                                                                 {OperacaoPermissao::Eliminar, QStringLiteral("Eliminar")}};
        for (const QString& t : testsupport::tiposBD())
            for (const auto& a : areas)
                for (const auto& o : operacoes)
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3").arg(t, a.second, o.second)))
                        << t << int(a.first) << int(o.first) << a.second + QLatin1Char('/') + o.second;
    }
    void areasEOperacoes()
    {
        QFETCH(QString, tipo);
        QFETCH(int, area);
        QFETCH(int, operacao);
        QFETCH(QString, legenda);
        OVINTRA_REQUER_TIPO(tipo);
        const Regras::AreaPermissao a = Regras::areaDaTabela(area);
        const Regras::OperacaoPermissao o = Regras::operacaoDoIndice(operacao);
        // The grid's captions at the places of the area and the operation.
        QCOMPARE(areasPermissao().value(Regras::tabelaDe(a) - 1) + QLatin1Char('/') + operacoesPermissao().value(Regras::indiceDe(o)),
                 legenda);
        QCOMPARE(QStringLiteral("Perm") + legenda.section(QLatin1Char('/'), 1).left(1), Regras::colunaPermissao(o));

        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QSqlDatabase principal = e.principal();
        QVERIFY(preparaPrincipal(principal));
        Empresas::garantePermiemp(principal);
        Permissoes p;
        p.recusada(a, o) = true;
        OVINTRA_VERIFICA(gravaPermissoes(principal, db, kSenha, 5, p));
        for (int t = 1; t <= Regras::kAreasPermissao; ++t)
            for (int i = 0; i < Regras::kOperacoesPermissao; ++i) {
                const bool essa = t == area && i == operacao;
                Resultado falha;
                QVERIFY2(Empresas::TemPermissao(db, 5, Regras::operacaoDoIndice(i), Regras::areaDaTabela(t), &falha) != essa,
                         qPrintable(QStringLiteral("Tabela %1, operation %2").arg(t).arg(i)));
                OVINTRA_VERIFICA(falha);
                // Another user keeps every right.
                QVERIFY(Empresas::TemPermissao(db, 7, Regras::operacaoDoIndice(i), Regras::areaDaTabela(t)));
            }
    }

    // A type, a company and one cell changed: the rows written, the other user's and the other
    // program's rows left alone, an older area row replaced; read back as saved. Every type
    // hidden writes one row each; all shown again removes them.
    void gravaERele_data() { testsupport::linhasTiposBD(); }
    void gravaERele()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QSqlDatabase principal = e.principal();
        QVERIFY(preparaPrincipal(principal));
        Empresas::garantePermiemp(principal);
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES "
                                           "(5, 0, 3, 1, 1, 1), (5, 4, 0, 0, 0, 0), (7, 2, 0, 0, 0, 0), (7, 0, 1, 1, 0, 1)"));
        OVINTRA_EXECUTA(principal, QStringLiteral("INSERT INTO permiemp (aplica, util, emp, permi) VALUES "
                                                  "(2, 5, 1, 1), (1, 5, 3, 1), (1, 7, 1, 1)"));
        const QStringList doOutro = linhasPerm(db, 7);

        ResultadoDe<Permissoes> lidas = lePermissoes(principal, db, 5);
        OVINTRA_VERIFICA(lidas);
        QCOMPARE(lidas->tiposOcultos, QSet<int>{4});
        QVERIFY(lidas->recusadas[2][0] && lidas->recusadas[2][1] && lidas->recusadas[2][2]);
        QCOMPARE(lidas->empresasBarradas, QSet<int>{3});

        Permissoes p;
        p.tiposOcultos = {2};
        p.recusadas[1][0] = true;   // "Terceiros", "Criar"
        p.empresasBarradas = {2};
        OVINTRA_VERIFICA(gravaPermissoes(principal, db, kSenha, 5, p));
        QCOMPARE(linhasPerm(db, 5), (QStringList{QStringLiteral("0:1:0,0,0"), QStringLiteral("0:2:1,0,0"),
                                                  QStringLiteral("0:3:0,0,0"), QStringLiteral("0:4:0,0,0"),
                                                  QStringLiteral("0:5:0,0,0"), QStringLiteral("2:0")}));
        QCOMPARE(linhasEmp(principal, 5), (QStringList{QStringLiteral("1:2:1"), QStringLiteral("2:1:1")}));
        QCOMPARE(linhasPerm(db, 7), doOutro);
        QCOMPARE(linhasEmp(principal, 7), QStringList{QStringLiteral("1:1:1")});
        lidas = lePermissoes(principal, db, 5);
        OVINTRA_VERIFICA(lidas);
        QVERIFY(*lidas == p);

        // Every type hidden, then every type shown again.
        const ResultadoDe<ListasPermissoes> l = listasPermissoes(principal, db);
        OVINTRA_VERIFICA(l);
        p.tiposOcultos.clear();
        for (const ItemPermissao& t : l->tipos)
            p.tiposOcultos.insert(t.codigo);
        OVINTRA_VERIFICA(gravaPermissoes(principal, db, kSenha, 5, p));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelperm WHERE CodUtil = 5 AND Tabela = 0")), l->tipos.size());
        p.tiposOcultos.clear();
        OVINTRA_VERIFICA(gravaPermissoes(principal, db, kSenha, 5, p));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelperm WHERE CodUtil = 5 AND Doc <> 0")), 0);
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelperm WHERE CodUtil = 5")), kAreasPermissao);
    }

    // The administrator's password as both save services check it, and the gate itself: the
    // stored hash; an old clear password, replaced by its hash once matched; an empty or Null
    // one matched by an empty entry; letter case counts; with no administrator nothing opens
    // and nothing is shown. A refused save writes nothing.
    void senha_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QVariant>("guardada");   // invalid: no administrator row
        QTest::addColumn<QString>("tentativa");
        QTest::addColumn<QString>("recusa");      // null: accepted
        const QString errada = QStringLiteral("Password incorrecta!");
        for (const char* t : {"sqlite", "mariadb"}) {
            const QString tipo = QString::fromLatin1(t);
            auto linha = [&](const char* nome) { return &QTest::newRow(qPrintable(tipo + QLatin1Char('/') + QLatin1String(nome))); };
            *linha("hash") << tipo << QVariant(Senhas::cria(kSenha)) << kSenha << QString();
            *linha("hash, other case") << tipo << QVariant(Senhas::cria(kSenha)) << kSenha.toLower() << errada;
            *linha("hash, empty entry") << tipo << QVariant(Senhas::cria(kSenha)) << QString() << errada;
            *linha("clear") << tipo << QVariant(QStringLiteral("Segredo")) << QStringLiteral("Segredo") << QString();
            *linha("clear, other case") << tipo << QVariant(QStringLiteral("Segredo")) << QStringLiteral("segredo") << errada;
            *linha("empty") << tipo << QVariant(QString(QLatin1String(""))) << QString() << QString();
            *linha("null") << tipo << QVariant(QMetaType::fromType<QString>()) << QString() << QString();
            *linha("null, typed") << tipo << QVariant(QMetaType::fromType<QString>()) << QStringLiteral("x") << errada;
            *linha("no administrator") << tipo << QVariant() << QString() << QString(QLatin1String(""));
        }
    }
    void senha()
    {
        QFETCH(QString, tipo);
        QFETCH(QVariant, guardada);
        QFETCH(QString, tentativa);
        QFETCH(QString, recusa);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QSqlDatabase principal = e.principal();
        QVERIFY(preparaPrincipal(principal, guardada.isValid() ? guardada : QVariant(QStringLiteral("x"))));
        if (!guardada.isValid())
            OVINTRA_EXECUTA(principal, QStringLiteral("DELETE FROM mainutilizadores WHERE UTILCOD = 1"));
        const QVariant fechoAntes = valor(db, QStringLiteral("SELECT fecho FROM vrelprmstk"));

        Permissoes p;
        p.tiposOcultos = {1};
        const Resultado gate = verificaSenhaAdministrador(principal, tentativa);
        const Resultado perm = gravaPermissoes(principal, db, tentativa, 5, p);
        const Resultado fecho = gravaDataFecho(principal, db, tentativa, QDate(2025, 6, 30));
        if (recusa.isNull()) {
            OVINTRA_VERIFICA(gate);
            OVINTRA_VERIFICA(perm);
            OVINTRA_VERIFICA(fecho);
            QCOMPARE(linhasPerm(db, 5).size(), kAreasPermissao + 1);
            QCOMPARE(valor(db, QStringLiteral("SELECT fecho FROM vrelprmstk")).toDate(), QDate(2025, 6, 30));
            // Never left in the clear once matched.
            const QString agora = valor(principal, QStringLiteral("SELECT UTILPASSW FROM mainutilizadores WHERE UTILCOD = 1")).toString();
            QVERIFY(Senhas::eHash(agora));
            QCOMPARE(Senhas::verifica(agora, tentativa), Senhas::Verificacao::Certa);
        } else {
            OVINTRA_RECUSA(gate, recusa);
            OVINTRA_RECUSA(perm, recusa);
            OVINTRA_RECUSA(fecho, recusa);
            if (!recusa.isEmpty())
                QCOMPARE(gate.recusa->titulo, QStringLiteral("Protector da base de dados"));
            QCOMPARE(linhasPerm(db, 5), QStringList());
            QCOMPARE(valor(db, QStringLiteral("SELECT fecho FROM vrelprmstk")), fechoAntes);
            if (guardada.isValid())
                QCOMPARE(valor(principal, QStringLiteral("SELECT UTILPASSW FROM mainutilizadores WHERE UTILCOD = 1")), guardada);
        }
    }

    // Only a user of the list has rights set: not the administrator, not the reserved user,
    // not a code that is no user.
    void utilizadorRecusado_data()
    {
        QTest::addColumn<int>("codigo");
        QTest::newRow("administrator") << 1;
        QTest::newRow("reserved") << 100;
        QTest::newRow("no such user") << 9;
        QTest::newRow("zero") << 0;
    }
    void utilizadorRecusado()
    {
        QFETCH(int, codigo);
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(preparaPrincipal(e.principal()));
        Permissoes p;
        p.empresasBarradas = {1};
        OVINTRA_RECUSA(gravaPermissoes(e.principal(), e.bd(), kSenha, codigo, p), "Escolha um utilizador.");
        QCOMPARE(conta(e.bd(), QStringLiteral("SELECT COUNT(*) FROM vrelperm")), 0);
        QCOMPARE(conta(e.principal(), QStringLiteral("SELECT COUNT(*) FROM permiemp")), 0);
    }

    // A statement refused half-way: on the company database nothing of the save stays and the
    // user's rows are as they were; on the main database the company's rights stand, the
    // failure says the company bars were not stored, and they are as they were.
    void falhaAMeio_data() { testsupport::linhasTiposBD(); }
    void falhaAMeio()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QSqlDatabase principal = e.principal();
        QVERIFY(preparaPrincipal(principal));
        Empresas::garantePermiemp(principal);
        OVINTRA_EXECUTA(db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES "
                                           "(5, 4, 0, 0, 0, 0), (5, 0, 2, 1, 1, 1)"));
        OVINTRA_EXECUTA(principal, QStringLiteral("INSERT INTO permiemp (aplica, util, emp, permi) VALUES (1, 5, 3, 1)"));
        const QStringList antes = linhasPerm(db, 5);
        const bool mysql = tipo == QLatin1String("mariadb");
        auto gatilho = [mysql](const char* tabela, const char* condicao) {
            return mysql ? QStringLiteral("CREATE TRIGGER recusa_%1 BEFORE INSERT ON %1 FOR EACH ROW BEGIN IF %2 THEN "
                                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'; END IF; END")
                               .arg(QLatin1String(tabela), QString::fromLatin1(condicao).replace(QLatin1String("x."), QLatin1String("NEW.")))
                         : QStringLiteral("CREATE TRIGGER recusa_%1 BEFORE INSERT ON %1 WHEN %2 BEGIN "
                                          "SELECT RAISE(ABORT, 'recusado'); END")
                               .arg(QLatin1String(tabela), QString::fromLatin1(condicao).replace(QLatin1String("x."), QLatin1String("NEW.")));
        };

        Permissoes p;
        p.tiposOcultos = {1, 2};
        p.empresasBarradas = {1, 2};
        OVINTRA_EXECUTA(db, gatilho("vrelperm", "x.Tabela = 5"));
        Resultado r = gravaPermissoes(principal, db, kSenha, 5, p);
        OVINTRA_EXECUTA(db, QStringLiteral("DROP TRIGGER recusa_vrelperm"));
        QVERIFY(!r.ok && !r.recusado());
        QCOMPARE(linhasPerm(db, 5), antes);
        QCOMPARE(linhasEmp(principal, 5), QStringList{QStringLiteral("1:3:1")});

        OVINTRA_EXECUTA(principal, gatilho("permiemp", "x.emp = 2"));
        r = gravaPermissoes(principal, db, kSenha, 5, p);
        OVINTRA_EXECUTA(principal, QStringLiteral("DROP TRIGGER recusa_permiemp"));
        QVERIFY(!r.ok && !r.recusado());
        QVERIFY2(r.mensagem.startsWith(QString::fromUtf8("As permissões de documentos e tabelas foram guardadas")),
                 qPrintable(r.mensagem));
        QCOMPARE(linhasPerm(db, 5), (areasSemRecusa() + QStringList{QStringLiteral("1:0"), QStringLiteral("2:0")}));
        QCOMPARE(linhasEmp(principal, 5), QStringList{QStringLiteral("1:3:1")});
    }

    // The rows take effect where they are read: the barred user's third-party save, article
    // deletion and document save are refused, the register leaves out the hidden type and the
    // company list the barred company; another user is untouched, and so are the same user's
    // rights in another company.
    void efeitoNosServicos_data() { testsupport::linhasTiposBD(); }
    void efeitoNosServicos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase principal = e.principal();
        QVERIFY(preparaPrincipal(principal));

        // Company 2 first: user 5 may not create articles there.
        OVINTRA_VERIFICA(ModBD::criaBDEmpresa(2, false));
        QVERIFY(abreEmpresa(2));
        Permissoes outra;
        outra.recusadas[2][0] = true;
        outra.tiposOcultos = {3};
        OVINTRA_VERIFICA(gravaPermissoes(principal, ModBD::bdEmpresa(), kSenha, 5, outra));
        const QStringList naOutra = linhasPerm(ModBD::bdEmpresa(), 5);

        QVERIFY(abreEmpresa(1));
        QSqlDatabase db = ModBD::bdEmpresa();
        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente"))));
        Artigos::Artigo a = testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Parafuso"));
        a.iva = 23;
        QVERIFY(testsupport::gravaArtigo(db, a));

        Permissoes p;
        p.tiposOcultos = {2};
        p.recusadas[1][0] = true;   // third parties: create
        p.recusadas[2][2] = true;   // articles: delete
        p.recusadas[3][0] = true;   // documents: create
        p.empresasBarradas = {2};
        OVINTRA_VERIFICA(gravaPermissoes(principal, db, kSenha, 5, p));

        OVINTRA_RECUSA(gravaTerceiroComo(db, 2, 5), QString::fromUtf8("Você não tem permissão para criar terceiros!"));
        OVINTRA_VERIFICA(gravaTerceiroComo(db, 2, 7));
        OVINTRA_RECUSA(Artigos::elimina(db, QStringLiteral("A1"), 5, [] { return true; }),
                       QString::fromUtf8("Você não tem permissão para eliminar artigos!"));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelart WHERE ART_COD = 'A1'")), 1);
        testsupport::DocumentoTeste d{1, QDate(2025, 3, 10)};
        d.linhas = {{QStringLiteral("A1"), QStringLiteral("Parafuso"), 2, 10.0}};
        const Resultado doc = testsupport::tentaGravarDocumento(db, d, 5);
        QVERIFY2(doc.recusado(), qPrintable(doc.mensagem));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 0);
        OVINTRA_VERIFICA(testsupport::tentaGravarDocumento(db, d, 7));
        QVERIFY(!Empresas::TemPermissao(db, 5, Regras::OperacaoPermissao::Criar, Regras::AreaPermissao::Movimentos));
        QVERIFY(Empresas::TemPermissao(db, 5, Regras::OperacaoPermissao::Alterar, Regras::AreaPermissao::Movimentos));

        QVERIFY(!tiposVendas(db, 5).contains(2));
        QVERIFY(tiposVendas(db, 5).contains(1));
        QVERIFY(tiposVendas(db, 7).contains(2));
        QCOMPARE(codigosEmpresas(principal, 5), (QList<int>{3, 1}));
        QCOMPARE(codigosEmpresas(principal, 7), (QList<int>{3, 2, 1}));

        // Company 2: the rights of user 5 there are as they were saved there.
        QVERIFY(abreEmpresa(2));
        QCOMPARE(linhasPerm(ModBD::bdEmpresa(), 5), naOutra);
        QVERIFY(Empresas::TemPermissao(ModBD::bdEmpresa(), 5, Regras::OperacaoPermissao::Criar, Regras::AreaPermissao::Movimentos));
        QVERIFY(!Empresas::TemPermissao(ModBD::bdEmpresa(), 5, Regras::OperacaoPermissao::Criar, Regras::AreaPermissao::Artigos));
        QVERIFY(abreEmpresa(1));
        if (tipo == QLatin1String("mariadb"))
            OVINTRA_EXECUTA(principal, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(ModBD::nomeBDEmpresa(2)));
    }

    // The closing date on a company without a parameter row: stored, read again after the
    // company is opened again, moved forwards and back (one row all along); a document dated
    // on the day is refused, one a day later saved; an invalid date is refused.
    void fecho_data() { testsupport::linhasTiposBD(); }
    void fecho()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase principal = e.principal();
        QVERIFY(preparaPrincipal(principal));
        OVINTRA_EXECUTA(e.bd(), QStringLiteral("DELETE FROM vrelprmstk"));

        OVINTRA_VERIFICA(gravaDataFecho(principal, e.bd(), kSenha, QDate(2025, 3, 31)));
        QVERIFY(abreEmpresa(1));
        QSqlDatabase db = ModBD::bdEmpresa();
        const ResultadoDe<Empresas::Parametros> par = Empresas::leParametros(db);
        OVINTRA_VERIFICA(par);
        QCOMPARE(par->fecho, std::optional<QDate>(QDate(2025, 3, 31)));

        OVINTRA_VERIFICA(gravaDataFecho(principal, db, kSenha, QDate(2025, 6, 30)));
        QCOMPARE(*leDataFecho(db), std::optional<QDate>(QDate(2025, 6, 30)));
        OVINTRA_VERIFICA(gravaDataFecho(principal, db, kSenha, QDate(2024, 12, 31)));
        QCOMPARE(*leDataFecho(db), std::optional<QDate>(QDate(2024, 12, 31)));
        QCOMPARE(conta(db, QStringLiteral("SELECT COUNT(*) FROM vrelprmstk")), 1);
        OVINTRA_RECUSA(gravaDataFecho(principal, db, kSenha, QDate()), QString::fromUtf8("Indique uma data válida."));
        QCOMPARE(*leDataFecho(db), std::optional<QDate>(QDate(2024, 12, 31)));

        QVERIFY(testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente"))));
        Artigos::Artigo a = testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Parafuso"));
        a.iva = 23;
        QVERIFY(testsupport::gravaArtigo(db, a));
        testsupport::DocumentoTeste d{1, QDate(2024, 12, 31)};
        d.linhas = {{QStringLiteral("A1"), QStringLiteral("Parafuso"), 1, 10.0}};
        const Resultado noDia = testsupport::tentaGravarDocumento(db, d, 0, *leDataFecho(db));
        QVERIFY2(noDia.recusado(), qPrintable(noDia.mensagem));
        QCOMPARE(noDia.recusa->titulo, QStringLiteral("Data fecho"));
        d.data = QDate(2025, 1, 1);
        OVINTRA_VERIFICA(testsupport::tentaGravarDocumento(db, d, 0, *leDataFecho(db)));
    }
};

OVINTRA_SUITE(TstPermissoes)

} // namespace tst_permissoes
#include "tst_permissoes.moc"
