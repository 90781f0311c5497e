#include "data/documentos/ImprimeDocumentos.h"

#include "data/documentos/CMod.h"
#include "data/regras/MoradasImpressas.h"
#include "data/ConsultaLayout.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"
#include "data/ModBD.h"
#include "data/Numeracao.h"
#include "platform/Correio.h"
#include "platform/PastaEnvio.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/Impressao.h"
#include "platform/relatorios/LayoutXml.h"
#include "platform/relatorios/MotorRelatorio.h"
#include "base/Dinheiro.h"
#include "base/Extenso.h"
#include "base/ModMain.h"
#include "base/Prompt.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariantMap>
#include <algorithm>
#include <optional>
#include <vector>

namespace Movimentos {

namespace {

const QString kLayoutInexistente = QStringLiteral("Atenção, formato do documento especificado não existe em disco!");

bool falhaImpressao(QString* erro, const QString& motivo)
{
    if (erro)
        *erro = motivo;
    return false;
}

// The rows of one document, read once and given to every copy.
struct DadosDocumento {
    QVariant chave;
    std::vector<QVariantMap> linhas;
    std::optional<Relatorios::Linha> terceiro;
};

bool leDocumento(const QVariant& chave, DadosDocumento& dados, QString* erro)
{
    QSqlQuery q(ModBD::bdEmpresa());
    q.setForwardOnly(true);
    if (!ModBD::correNomeado(q, sqlDocumento(), {{QStringLiteral("chave"), chave}}))
        return falhaImpressao(erro, q.lastError().text());
    const QSqlRecord r = q.record();
    dados.linhas.clear();
    while (q.next()) {
        QVariantMap m;
        // The same column name in two tables keeps the value of the first one (the header's).
        for (int i = 0; i < r.count(); ++i) {
            const QString nome = r.fieldName(i).toUpper();
            if (!m.contains(nome))
                m.insert(nome, q.value(i));
        }
        Regras::aparaMoradas(m);
        dados.linhas.push_back(std::move(m));
    }
    if (q.lastError().isValid())
        return falhaImpressao(erro, q.lastError().text());
    dados.chave = chave;
    dados.terceiro.reset();
    if (!dados.linhas.empty()) {
        Relatorios::Linha t;
        const QVariantMap& m = dados.linhas.front();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            t.define(it.key(), it.value());
        dados.terceiro = std::move(t);
    }
    return true;
}

ResultadoDe<std::unique_ptr<QPrinter>> impressoraDoSistema(const QString& nome)
{
    // No name: the default printer, or the first one installed when none is the default.
    const QString n = nome.trimmed();
    const QString escolhida = Relatorios::Impressao::escolheImpressora(n);
    const QPrinterInfo info = escolhida.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(escolhida);
    if (info.isNull())
        return Resultado::falha(n.isEmpty() ? QStringLiteral("Não há nenhuma impressora instalada.")
                                            : QStringLiteral("A impressora \"%1\" não existe.").arg(n));
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setPrinterName(info.printerName());
    return p;
}

QString nomeVia(const OpcoesEmissao& opcoes, qint16 via)
{
    if (via < 0 || via >= static_cast<qint16>(opcoes.vias.size()))
        return QString();
    return opcoes.vias[static_cast<size_t>(via)];
}

// Produces a copy of a document whose rows are read. The layout script object answers from
// paraLayout, whose copy number the caller has set to via.
bool produzCopia(const Relatorios::Relatorio& modelo, const DadosDocumento& dados, qint16 via, const QString& impressora,
                 qint16 tipoDoc, const QString& numero, const QString& nomeTipo, const QString& ficheiroPdf,
                 const OpcoesEmissao& opcoes, const ValoresLayout& paraLayout, QString* erro)
{
    CMod script(dados.terceiro);
    script.defineValores(paraLayout);
    Relatorios::MotorRelatorio motor(modelo);
    motor.defineScript(&script);
    motor.definePastaImagens(opcoes.pastaLayouts);
    // A layout with its own SELECT reads its rows itself, read-only, the document's key bound
    // as :chave; any other gets the document's rows. Either prints the address lines trimmed.
    std::unique_ptr<Relatorios::Definicao> fonte;
    if (!modelo.sql.isEmpty()) {
        auto sql = std::make_unique<Relatorios::FonteSql>(std::make_unique<ModBD::ConsultaLayout>(ModBD::bdEmpresa()), QString(),
                                                          QVariantMap{{QStringLiteral("chave"), dados.chave}});
        sql->aoBuscar = Regras::aparaMoradasAoBuscar;
        fonte = std::move(sql);
    } else
        fonte = std::make_unique<Relatorios::FonteLinhas>(dados.linhas);
    const std::shared_ptr<Relatorios::Documento> doc = motor.executa(*fonte);
    if (!doc)
        return falhaImpressao(erro, motor.erro());

    // The preview only shows the copy.
    if (opcoes.mostraCopia) {
        if (const Resultado r = opcoes.mostraCopia(doc, via, numero); !r)
            return falhaImpressao(erro, r.mensagem);
        return true;
    }
    if (impressora == QLatin1String(kImpressoraEmail)) {
        if (ficheiroPdf.isEmpty())
            return falhaImpressao(erro, QStringLiteral("Não foi indicado o ficheiro PDF."));
        if (QFileInfo::exists(ficheiroPdf) && !QFile::remove(ficheiroPdf))
            return falhaImpressao(erro, QStringLiteral("Não foi possível substituir ") + ficheiroPdf);
        if (!Relatorios::Exportacao::pdf(*doc, ficheiroPdf, erro))
            return false;
    } else {
        ResultadoDe<std::unique_ptr<QPrinter>> p =
            opcoes.criaImpressora ? opcoes.criaImpressora(impressora) : impressoraDoSistema(impressora);
        if (!p || !*p)
            return falhaImpressao(erro, p.mensagem);
        (*p)->setDocName(QStringList{Prompt::tituloPrograma(), nomeTipo, numero, nomeVia(opcoes, via)}.join(QLatin1Char(' ')));
        if (!Relatorios::Impressao::imprime(*doc, **p, 1, erro))
            return false;
    }

    if (opcoes.gestaoDocumental && via == 1 && opcoes.exportaGestaoDocumental) {
        // The copy is done: a failed export is told, and the run goes on.
        if (const Resultado r = opcoes.exportaGestaoDocumental(*doc, tipoDoc, numero); !r && opcoes.avisaGestaoDocumental)
            opcoes.avisaGestaoDocumental(QStringLiteral("%1 nº %2: %3").arg(nomeTipo, numero, r.mensagem));
    }
    return true;
}

std::optional<Relatorios::Relatorio> carregaLayout(const QString& pasta, const QString& layout, QString* erro)
{
    const QString caminho = ficheiroLayout(pasta, layout);
    if (caminho.isEmpty()) {
        falhaImpressao(erro, kLayoutInexistente);
        return std::nullopt;
    }
    QString motivo;
    auto r = Relatorios::LayoutXml::le(caminho, &motivo);
    if (!r)
        falhaImpressao(erro, QStringLiteral("O formato %1 não pode ser lido: %2").arg(QFileInfo(caminho).fileName(), motivo));
    return r;
}

// A file name in the run's folder not used before in this run nor present on disk.
QString ficheiroUnico(const QString& pasta, const QString& base, QSet<QString>& usados)
{
    for (int n = 1;; ++n) {
        const QString nome = n == 1 ? base + QStringLiteral(".pdf") : QStringLiteral("%1_%2.pdf").arg(base).arg(n);
        const QString chave = nome.toLower();
        if (usados.contains(chave) || QFileInfo::exists(pasta + QLatin1Char('/') + nome))
            continue;
        usados.insert(chave);
        return pasta + QLatin1Char('/') + nome;
    }
}

void apagaFicheiros(const QStringList& ficheiros)
{
    for (const QString& f : ficheiros)
        QFile::remove(f);
}

struct DocumentoDaLista {
    QVariant chave;
    qint16 tipo = 0;
    QString numero;
    QVariant total;
    QString moeda;
    QString email;
};

} // namespace

ResultadoDe<QList<Manutencao::TipoDocumento>> tiposComLayout(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_COD, DOC_NOME, DOC_ABRV, DOC_DRIVER FROM vreldocstk ORDER BY DOC_COD"), {}))
        return Resultado::falha(QStringLiteral("Não foi possível ler os tipos de documento.\n") + q.lastError().text());
    QList<Manutencao::TipoDocumento> tipos;
    while (q.next()) {
        // A layout name of blanks is no layout (compared here, whatever the database's
        // comparison of blanks).
        if (q.value(3).toString().trimmed().isEmpty())
            continue;
        Manutencao::TipoDocumento t;
        t.codigo = q.value(0).toInt();
        t.nome = q.value(1).toString();
        t.abrv = q.value(2).toString();
        t.texto = Manutencao::textoTipo(t.abrv, t.nome);
        tipos << t;
    }
    if (q.lastError().isValid())
        return Resultado::falha(QStringLiteral("Não foi possível ler os tipos de documento.\n") + q.lastError().text());
    return tipos;
}

ResultadoDe<std::optional<qint16>> copiasDoTipo(QSqlDatabase db, int tipoDoc)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_VIAS FROM vreldocstk WHERE DOC_COD = ?"), {tipoDoc}))
        return Resultado::falha(QStringLiteral("Não foi possível ler o tipo de documento.\n") + q.lastError().text());
    if (!q.next())
        return std::optional<qint16>();
    const qint64 vias = ModBD::valorNumerico(q.value(0).toString());
    return std::optional<qint16>(vias > 0 ? qint16(std::min<qint64>(vias, 32767)) : qint16(1));
}

QString textoLayoutInexistente()
{
    return kLayoutInexistente;
}

QString sqlDocumento()
{
    return QStringLiteral(
        "SELECT * FROM vrelcabstk"
        " LEFT JOIN vrellinstk ON vrelcabstk.CHAVE_CABECALHO = vrellinstk.CAB_NUMERO"
        " LEFT JOIN vreldocstk ON vrelcabstk.TIPO_DOC_S = vreldocstk.DOC_COD"
        " LEFT JOIN vrelmoe ON vrelcabstk.MOEDA_S = vrelmoe.MOEDAS_COD"
        " LEFT JOIN vrelexp ON vrelcabstk.MEIOEXP_S = vrelexp.EXPEDS_COD"
        " LEFT JOIN vrelcond ON vrelcabstk.CONDPAG_S = vrelcond.CONDE_COD"
        " LEFT JOIN vreldoccco ON vrellinstk.DOCPAGO_LS = vreldoccco.DESCR_COD"
        " LEFT JOIN vrelart ON vrellinstk.CODART_LS = vrelart.ART_COD"
        " LEFT JOIN vreluni ON vrelart.ART_UNI = vreluni.COD_UNIDADE"
        " LEFT JOIN vrelter ON (vrelcabstk.NRCLI_S = vrelter.CODTER) AND (vrelcabstk.TIPTER_S = vrelter.TIPOTER)"
        " LEFT JOIN vrelisiva ON vrelter.IVATER = vrelisiva.ISIVA_COD"
        " LEFT JOIN vrelpai ON vrelter.CODPAISTER = vrelpai.PAISES_COD"
        " LEFT JOIN vrelvend ON vrelcabstk.NRVEND_S = vrelvend.VENDE_COD"
        " LEFT JOIN vrelcodbar ON vrelart.ART_COD = vrelcodbar.BAR_CODART"
        " WHERE vrelcabstk.CHAVE_CABECALHO = :chave ORDER BY CAB_NUMERO, CAB_LINHA");
}

QString nomeFicheiroSeguro(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto)
        r += (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_')
              || c == QLatin1Char('.'))
            ? c
            : QLatin1Char('_');
    while (r.startsWith(QLatin1Char('.')))
        r[0] = QLatin1Char('_');
    r = r.left(150);
    return r.isEmpty() ? QStringLiteral("_") : r;
}

QString ficheiroLayout(const QString& pasta, const QString& layout)
{
    if (layout.trimmed().isEmpty())
        return {};
    const QString caminho = Relatorios::LayoutXml::caminhoLayout(pasta, layout);
    if (caminho.isEmpty())
        return {};
    if (QFileInfo(caminho).isFile())
        return caminho;
    const QString nome = QFileInfo(caminho).fileName();
    const QStringList ficheiros = QDir(pasta).entryList(QDir::Files);
    for (const QString& f : ficheiros)
        if (f.compare(nome, Qt::CaseInsensitive) == 0)
            return pasta + QLatin1Char('/') + f;
    return {};
}

Resultado ImprimeDocumento(const QVariant& chave, qint16 via, const QString& layout, const QString& impressora,
                           qint16 tipoDoc, const QString& numero, const QString& nomeTipo, const QString& ficheiroPdf,
                           const OpcoesEmissao& opcoes)
{
    QString erro;
    const auto modelo = carregaLayout(opcoes.pastaLayouts, layout, &erro);
    if (!modelo)
        return Resultado::falha(erro);
    DadosDocumento dados;
    if (!leDocumento(chave, dados, &erro))
        return Resultado::falha(erro);
    ValoresLayout paraLayout = opcoes.valores;
    paraLayout.iVia = via;
    if (!produzCopia(*modelo, dados, via, impressora, tipoDoc, numero, nomeTipo, ficheiroPdf, opcoes, paraLayout, &erro))
        return Resultado::falha(erro);
    return {};
}

Resultado EnviaEmail(const QString& destinatario, const QStringList& anexos, const QString& assunto,
                     const QString& corpo)
{
    Correio::Mensagem m;
    m.para << destinatario;
    m.assunto = assunto;
    m.texto = corpo;
    m.anexos = anexos;
    QString erro;
    if (!Correio::envia(m, &erro))
        return Resultado::falha(erro);
    return {};
}

Resultado EmiteDocumentos(qint16 tipoDoc, const QString& primeiro, const QString& ultimo, qint16 copias, QString& layout,
                          const QString& impressora, const OpcoesEmissao& opcoes, QStringList* semEndereco)
{
    if (semEndereco)
        semEndereco->clear();
    const bool email = !opcoes.mostraCopia && impressora == QLatin1String(kImpressoraEmail);
    // Every failure ends the run with the text the caller shows.
    const auto falhaEmissao = [](const QString& texto) { return Resultado::falha(texto); };
    QString erro;

    QSqlDatabase bd = ModBD::bdEmpresa();
    QString nomeTipo;
    // The type's own layout, when the caller asks that it exist.
    QString layoutDoTipo;
    {
        QSqlQuery q(bd);
        if (!ModBD::corre(q, QStringLiteral("SELECT DOC_DRIVER, DOC_NOME FROM vreldocstk WHERE DOC_COD = ?"), {tipoDoc}))
            return falhaEmissao(QStringLiteral("Não foi possível ler o tipo de documento.\n") + q.lastError().text());
        if (q.next()) {
            const QString driver = q.value(0).toString().trimmed();
            if (driver.isEmpty()) {
                // A type without a layout cannot be printed, whatever the caller names.
                layout.clear();
            } else {
                if (layout.isEmpty())
                    layout = q.value(0).toString();
                layoutDoTipo = q.value(0).toString();
                nomeTipo = q.value(1).toString();
            }
        }
        if (opcoes.tipoSemEspacos)
            nomeTipo.replace(QLatin1Char(' '), QLatin1Char('_'));
    }

    // The documents of the range, both numbers bound and always compared: an empty number is a
    // bound like any other (an empty last number takes only documents without a number), so
    // that a range left empty prints nothing rather than every document of the type.
    std::vector<DocumentoDaLista> documentos;
    {
        const Dialecto::TipoBD tipoBD = Dialecto::tipoDe(bd);
        const QString numeroSql = opcoes.ordemNumerica ? Dialecto::comoNumero(tipoBD, QStringLiteral("NRDOC_S"))
                                                       : QStringLiteral("NRDOC_S");
        QString sql = QStringLiteral(
            "SELECT CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, LIQU_TD, MOEDAS_TER, TIPTER_S, NRCLI_S, TerEmail"
            " FROM vrelcabstk LEFT JOIN vrelmoe ON vrelcabstk.MOEDA_S = vrelmoe.MOEDAS_COD"
            " LEFT JOIN vrelter ON (vrelcabstk.NRCLI_S = vrelter.CODTER) AND (vrelcabstk.TIPTER_S = vrelter.TIPOTER)"
            " WHERE TIPO_DOC_S = :tipo");
        sql += QStringLiteral(" AND %1 >= :primeiro AND %1 <= :ultimo").arg(numeroSql);
        sql += opcoes.ordemNumerica ? QStringLiteral(" ORDER BY TIPO_DOC_S, %1, NRDOC_S").arg(numeroSql)
                                    : QStringLiteral(" ORDER BY TIPO_DOC_S, NRDOC_S");
        QSqlQuery q(bd);
        q.setForwardOnly(true);
        // A bound not given is the empty text (a null text would bind as Null and match nothing).
        QVariantMap valores{{QStringLiteral("tipo"), tipoDoc}};
        auto limite = [&](const QString& v) {
            return opcoes.ordemNumerica ? QVariant(ModBD::valorNumerico(v)) : QVariant(v.isNull() ? QStringLiteral("") : v);
        };
        valores.insert(QStringLiteral("primeiro"), limite(primeiro));
        valores.insert(QStringLiteral("ultimo"), limite(ultimo));
        if (!ModBD::correNomeado(q, sql, valores))
            return falhaEmissao(QStringLiteral("Não foi possível ler os documentos.\n") + q.lastError().text());
        // In numeric order the range holds the numbers of the bounds' series only: 15/A to 15/A
        // is not 15/B too.
        auto serie = [](const QString& numero) {
            int i = 0;
            while (i < numero.size() && numero.at(i).isSpace())
                ++i;
            if (i < numero.size() && (numero.at(i) == QLatin1Char('-') || numero.at(i) == QLatin1Char('+')))
                ++i;
            while (i < numero.size() && numero.at(i).isDigit())
                ++i;
            return numero.mid(i).trimmed();
        };
        const QString serieLimite = serie(primeiro.trimmed().isEmpty() ? ultimo : primeiro);
        while (q.next()) {
            const QString numero = q.value(2).toString();
            if (opcoes.ordemNumerica && serie(numero) != serieLimite)
                continue;
            documentos.push_back({q.value(0), static_cast<qint16>(q.value(1).toInt()), numero, q.value(3),
                                  q.value(4).toString(), q.value(7).toString().trimmed()});
        }
        if (q.lastError().isValid())
            return falhaEmissao(QStringLiteral("Não foi possível ler os documentos.\n") + q.lastError().text());
    }

    std::optional<Relatorios::Relatorio> modelo;
    QString pasta;
    // The run's folder goes when nothing was handed over from it (removing a folder that still
    // holds files fails, and leaves them for the mail client).
    struct RemovePastaVazia {
        const QString& pasta;
        ~RemovePastaVazia()
        {
            if (!pasta.isEmpty())
                QDir().rmdir(pasta);
        }
    } removePasta{pasta};
    QSet<QString> usados;
    ValoresLayout paraLayout = opcoes.valores;
    for (const DocumentoDaLista& d : documentos) {
        if (email && d.email.isEmpty()) {
            if (semEndereco)
                *semEndereco << nomeTipo + QStringLiteral(" nº ") + d.numero;
            continue;
        }
        paraLayout.sExtenso = d.total.isNull() ? QString() : ModMain::EscreveExtenso(Dinheiro::valorGuardado(d.total), d.moeda);

        if (ficheiroLayout(opcoes.pastaLayouts, layout).isEmpty()
            || (opcoes.exigeLayoutDoTipo && ficheiroLayout(opcoes.pastaLayouts, layoutDoTipo).isEmpty()))
            return falhaEmissao(kLayoutInexistente);
        if (!modelo) {
            modelo = carregaLayout(opcoes.pastaLayouts, layout, &erro);
            if (!modelo)
                return falhaEmissao(erro);
        }
        DadosDocumento dados;
        if (!leDocumento(d.chave, dados, &erro))
            return falhaEmissao(QStringLiteral("Não foi possível ler %1 nº %2.\n%3").arg(nomeTipo, d.numero, erro));
        if (email && pasta.isEmpty()) {
            pasta = PastaEnvio::nova(QStringLiteral("documentos"), &erro);
            if (pasta.isEmpty())
                return falhaEmissao(QStringLiteral("Não foi possível criar a pasta dos anexos.\n") + erro);
        }

        QStringList anexos;
        for (qint16 via = 1; via <= copias; ++via) {
            paraLayout.iVia = via;
            QString ficheiro;
            if (email)
                ficheiro = ficheiroUnico(
                    pasta,
                    nomeFicheiroSeguro(QStringList{nomeTipo, d.numero, nomeVia(opcoes, via)}.join(QLatin1Char('_'))),
                    usados);
            if (!produzCopia(*modelo, dados, via, impressora, d.tipo, d.numero, nomeTipo, ficheiro, opcoes, paraLayout, &erro)) {
                apagaFicheiros(anexos);
                if (!ficheiro.isEmpty())
                    QFile::remove(ficheiro);
                const QString texto = opcoes.mostraCopia ? QStringLiteral("Não foi possível mostrar %1 nº %2.\n%3")
                    : email ? QStringLiteral("Não foi possível criar o PDF de %1 nº %2.\n%3")
                            : QStringLiteral("Não foi possível imprimir %1 nº %2.\n%3");
                return falhaEmissao(texto.arg(nomeTipo, d.numero, erro));
            }
            if (email)
                anexos << ficheiro;
        }

        if (email) {
            const QString assunto = QStringLiteral("Envio de ") + nomeTipo + QStringLiteral(" nº ") + d.numero;
            const QString corpo = QStringLiteral("Exmos.Srs.,\r\n\r\nSegue em anexo N/ ") + nomeTipo
                + QStringLiteral(" nº ") + d.numero;
            if (const Resultado r = EnviaEmail(d.email, anexos, assunto, corpo); !r) {
                apagaFicheiros(anexos);
                return falhaEmissao(QStringLiteral("Não foi possível enviar %1 nº %2 a %3.\n%4")
                                       .arg(nomeTipo, d.numero, d.email, r.mensagem));
            }
        }
    }
    return {};
}

} // namespace Movimentos
