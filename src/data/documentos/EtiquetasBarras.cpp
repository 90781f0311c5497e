/*
 * Fills a text template once per article line and writes the joined text to a device or a file.
 * imprimeEtiqBar drives the run: it turns each line into a ValoresEtiqBar, takes the price from
 * precoEtiqBar, gathers the lines of preencheModeloEtiqBar in memory and opens the port only after
 * the last line has succeeded. The settings functions stand apart from that run: reading lays the
 * file's lines over the values passed in, writing stores both keys again. Nothing is shared
 * between calls, and failures travel back as Resultado values.
 */
#include "data/documentos/EtiquetasBarras.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "base/Texto1252.h"
#include "data/ResultadoBD.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStandardPaths>

namespace Movimentos {

namespace {

// Fifteen significant digits hide binary noise: 0.1 + 0.2 comes out as 0.3 (with the locale's
// decimal sign), not 0.30000000000000004.
QString numeroEtiqBar(double v, const QLocale& local)
{
    QLocale l = local;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    if (v == 0)
        v = 0;   // no "-0"
    return l.toString(v, 'g', 15);
}

QString entreAspas(const QString& t)
{
    return QLatin1Char('"') + t + QLatin1Char('"');
}

} // namespace

// The folder may not exist yet; gravaConfigEtiqBar creates it before writing.
QString caminhoConfigEtiqBar()
{
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(pasta).filePath(QStringLiteral("Etiq.cfg"));
}

ConfigEtiqBar aplicaLinhasEtiqBar(ConfigEtiqBar base, const QStringList& linhas)
{
    for (const QString& l : linhas) {
        const int igual = l.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        // The key is not trimmed, so "Port =x" gives "PORT " and is ignored, while a value such as
        // "a=b" stays whole because only the first "=" splits the line.
        const QString chave = l.left(igual).toUpper();
        if (chave == QLatin1String("PORT"))
            base.porta = l.mid(igual + 1);
        else if (chave == QLatin1String("ETIQ"))
            base.etiqueta = l.mid(igual + 1);
    }
    return base;
}

ConfigEtiqBar leConfigEtiqBar(const QString& caminho, ConfigEtiqBar base)
{
    const auto linhas = Texto1252::leLinhas(caminho);
    return linhas ? aplicaLinhasEtiqBar(std::move(base), *linhas) : base;
}

Resultado gravaConfigEtiqBar(const QString& caminho, const ConfigEtiqBar& c)
{
    const QString pasta = QFileInfo(caminho).absolutePath();
    // The folder comes first, and when it cannot be made the write is not tried; mkpath also
    // succeeds on a folder that already exists.
    if (!QDir().mkpath(pasta)
        || !Texto1252::escreveLinhas(caminho, {QStringLiteral("Port=") + c.porta, QStringLiteral("etiq=") + c.etiqueta}))
        return Resultado::falha(QString::fromUtf8("Não foi possível gravar as definições das etiquetas em %1.")
                                    .arg(QDir::toNativeSeparators(caminho)));
    return Resultado::sucesso();
}

QStringList preencheModeloEtiqBar(const QStringList& modelo, const ValoresEtiqBar& v, const QLocale& local)
{
    // Without a price the text is empty, so "#PRC#" still becomes a pair of quotes and the
    // template's field keeps its place.
    const QString preco = v.preco ? numeroEtiqBar(*v.preco, local) : QString();
    QStringList r;
    r.reserve(modelo.size());
    // Each line is taken by copy, so the template stays intact for the next label.
    for (QString l : modelo) {
        // One after the other on the same line, as the labels have always been filled: a value
        // holding a later placeholder has it filled too.
        l.replace(QLatin1String("#COD#"), entreAspas(v.codigo));
        l.replace(QLatin1String("#DES1#"), entreAspas(v.descricao1));
        l.replace(QLatin1String("#DES2#"), entreAspas(v.descricao2));
        l.replace(QLatin1String("#PRC#"), entreAspas(preco));
        l.replace(QLatin1String("#QTD#"), numeroEtiqBar(v.quantidade, local));
        r << l;
    }
    return r;
}

ResultadoDe<std::optional<double>> precoEtiqBar(QSqlDatabase db, const QString& codigo)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT ART_PRC1, ART_IVA FROM vrelart WHERE ART_COD = ?"), {codigo}))
        return ModBD::falhaDe(q, db);
    // An unknown article and a Null price both answer an empty optional, which is a success: the
    // label is still printed, unlike after a failing statement.
    if (!q.next() || q.value(0).isNull())
        return std::optional<double>();
    const double iva = q.value(1).isNull() ? 0 : q.value(1).toDouble();
    // For example, 9.99 with a rate of 23 gives 12.2877, rounded to 12.29.
    return std::optional<double>(ModMain::ArredondaValor(q.value(0).toDouble() * (1 + iva / 100), 2));
}

QStringList portasEtiqBar()
{
    QStringList r;
    // "/dev" is listed once per filter to keep the groups in this order, sorted by name within
    // each; a missing folder adds nothing.
    for (const auto& [pasta, filtro] : {std::pair{QStringLiteral("/dev/usb"), QStringLiteral("lp*")},
                                        std::pair{QStringLiteral("/dev"), QStringLiteral("lp*")},
                                        std::pair{QStringLiteral("/dev"), QStringLiteral("ttyS*")},
                                        std::pair{QStringLiteral("/dev"), QStringLiteral("ttyUSB*")}}) {
        QDir d(pasta);
        // QDir::System is what lets device nodes through, as they are not regular files.
        for (const QString& n : d.entryList({filtro}, QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
            r << d.filePath(n);
    }
    return r;
}

bool portaEFicheiro(const QString& porta)
{
    const QFileInfo f(porta);
    // Symbolic links are followed: a link to a device answers false and is written to directly.
    return f.exists() && f.isFile();
}

ResultadoDe<int> imprimeEtiqBar(QSqlDatabase db, const QString& porta, const QString& modelo,
                                const std::vector<LinhaEtiqBar>& linhas, const QLocale& local,
                                const std::function<bool(const QString&)>& substituir)
{
    if (porta.trimmed().isEmpty())
        return Resultado::recusada(QStringLiteral("Indique a porta da impressora de etiquetas."));
    const auto linhasModelo = Texto1252::leLinhas(modelo);
    if (modelo.trimmed().isEmpty() || !linhasModelo)
        return Resultado::recusada(QString::fromUtf8("Não foi possível ler a etiqueta %1.").arg(QDir::toNativeSeparators(modelo)));

    // Every label first, so that a refusal leaves the port untouched.
    QStringList saida;
    int etiquetas = 0;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const LinhaEtiqBar& l = linhas[i];
        if (l.codigo.trimmed().isEmpty())
            continue;   // the new document's empty row, a reference line
        ValoresEtiqBar v;
        v.codigo = l.codigo;
        // A description of 27 characters splits into 20 and 7; one of 20 or fewer leaves the
        // second part empty.
        v.descricao1 = l.descricao.left(20);
        v.descricao2 = l.descricao.mid(20);
        const QString qtd = l.quantidade.trimmed();
        if (!qtd.isEmpty()) {
            // As the lines show it (grouped by the money module) or as typed.
            const std::optional<double> n = Dinheiro::numeroTecleado(qtd);
            // The number shown counts the skipped lines too, so it matches the position in linhas.
            if (!n)
                return Resultado::recusada(QString::fromUtf8("A quantidade da linha %1 (%2) não é um número.").arg(i + 1).arg(qtd));
            // An empty quantity stays 0 and prints as "0". The quantity only fills its
            // placeholder: a line yields one label whatever its value.
            v.quantidade = *n;
        }
        auto preco = precoEtiqBar(db, l.codigo);
        if (!preco)
            return Resultado(preco);
        v.preco = *preco;
        saida << preencheModeloEtiqBar(*linhasModelo, v, local);
        ++etiquetas;
    }

    QByteArray bytes;
    for (const QString& l : saida)
        bytes += Texto1252::codifica(l) + "\r\n";
    const QString nomePorta = QDir::toNativeSeparators(porta);
    if (portaEFicheiro(porta)) {
        // Without a function to ask, the file is replaced with no question.
        if (substituir && !substituir(porta))
            return Resultado::desistencia();
        // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
        // leaves the old file whole.
        QSaveFile f(porta);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            return Resultado::falha(QString::fromUtf8("Não foi possível escrever em %1: %2").arg(nomePorta, f.errorString()));
        return etiquetas;
    }
    // A device (or a file that does not exist yet) receives the text directly.
    QFile f(porta);
    // The flush brings a write error out here, where it can still be reported; the closing in the
    // destructor would lose it.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
        return Resultado::falha(QString::fromUtf8("Não foi possível escrever em %1: %2").arg(nomePorta, f.errorString()));
    return etiquetas;
}

} // namespace Movimentos
