/*
 * Prints address labels for a range of third parties, and keeps the user's label settings in a
 * small text file of key=value lines. relatorioEtiquetas builds the statement and a report whose
 * detail row holds four label fields side by side, and hands both to DefinicaoEtiquetas, which
 * runs the statement when the report runs and fills the fields row by row. Label sizes come from
 * the caller or from measuring a fixed-width font, and positions follow from margins and gaps in
 * label units. The settings functions read leniently, falling back to defaults and allowed ranges,
 * while saving reports its failure.
 */
#include "data/listagens/Etiquetas.h"

#include "base/LinhaPostal.h"
#include "base/Texto1252.h"
#include "data/ConsultaLayout.h"
#include "platform/relatorios/Construtores.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QStandardPaths>
#include <algorithm>

namespace Listagens {

namespace {

// Each key has exactly five characters, which the reader relies on when it cuts a line at fixed
// positions. From the second key on, the order must match the array of values in
// linhasConfigEtiquetas.
const char* const kChavesEtiq[] = {"Fonte", "Sizes", "TxtM0", "TxtM1", "TxtE0", "TxtE1", "TxtT0", "TxtT1", "TxtP0"};

// The number that begins a text, read with "." as the decimal point up to the first character
// that cannot continue it (a decimal comma ends it); 0 when the text begins with none.
double numeroInicialEtiq(const QString& t)
{
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    bool ponto = false, digitos = false;
    for (; i < t.size(); ++i) {
        if (t[i].isDigit() && t[i].unicode() < 128)
            digitos = true;
        else if (t[i] == QLatin1Char('.') && !ponto)
            ponto = true;
        else
            break;
    }
    // A sign or a point alone is not a number. "12,5" stops at the comma and gives 12, and "abc"
    // gives 0.
    if (!digitos)
        return 0;
    bool ok = false;
    const double v = t.left(i).toDouble(&ok);
    return ok ? v : 0;
}

// Limiting before converting also keeps a huge number within int. Between 0 and 99, 150 gives 99
// and 2.5 gives 3, as lround rounds halves away from zero.
int noIntervaloEtiq(double v, int minimo, int maximo)
{
    // A box holds whole numbers: the value it shows is the nearest allowed one.
    return int(std::lround(std::clamp(v, double(minimo), double(maximo))));
}

// One row of labels per detail: pulls the third parties from the query itself, each placed
// as many times as the copies, the copies of one running on into the next row.
class DefinicaoEtiquetas final : public Relatorios::Definicao {
public:
    // Takes ownership of the executor, which must not be null. The limits protect buscaLinha: with
    // 0 copies it would move past the first third party before printing it, and with 0 labels per
    // row it would return empty rows without end.
    DefinicaoEtiquetas(std::unique_ptr<Relatorios::ExecutorConsulta> ex, QString sql, QVariantMap params, int copias,
                       int porLinha)
        : m_ex(std::move(ex)), m_sql(std::move(sql)), m_params(std::move(params)), m_copias(std::max(1, copias)),
          m_porLinha(std::clamp(porLinha, 1, 4))
    {
    }
    // Closes the query also when a run is abandoned before termina. The end of the data and
    // termina close it too, so fecha has to bear repeated calls.
    ~DefinicaoEtiquetas() override { m_ex->fecha(); }

    // Resets the counters so that a new run starts from the beginning, then reads the first third
    // party ahead, because buscaLinha expects m_texto to be loaded already. A failure to open
    // stops the report with an exception.
    void inicia(Relatorios::Execucao& ex) override
    {
        m_copiasFeitas = 0;
        m_fim = false;
        m_ex->defineInterrupcao(ex.interrupcao());
        m_ex->defineInstrucaoDoPrograma(true);
        QString erro;
        if (!m_ex->abre(m_sql, m_params, &erro))
            throw Relatorios::ErroRelatorio(QString::fromUtf8("Não foi possível ler os terceiros: %1").arg(erro));
        avancaTerceiro();
    }

    // Fills one row from left to right, moving on only when another label is needed and the
    // current third party has all its copies. With 3 copies and 2 labels per row, third parties A
    // and B come out as A A, A B, B B; the next call finds no more data and returns Fim.
    Busca buscaLinha(Relatorios::Execucao&, Relatorios::Linha& linha) override
    {
        linha.limpa();
        if (m_fim)
            return Busca::Fim;
        static const char* const campos[] = {"FE", "FE2", "FE3", "FE4"};
        for (int k = 0; k < 4; ++k) {
            // The report always has four fields, so those beyond the labels per row are set to
            // empty text.
            if (k >= m_porLinha) {
                linha.define(QString::fromLatin1(campos[k]), QString());
                continue;
            }
            if (m_copiasFeitas >= m_copias) {
                m_copiasFeitas = 0;
                avancaTerceiro();
            }
            if (m_fim) {
                // A row that would receive no label is not printed.
                if (k == 0)
                    return Busca::Fim;
                linha.define(QString::fromLatin1(campos[k]), QString());
            } else {
                linha.define(QString::fromLatin1(campos[k]), m_texto);
                ++m_copiasFeitas;
            }
        }
        return Busca::Linha;
    }

    void termina(Relatorios::Execucao&) override { m_ex->fecha(); }

private:
    void avancaTerceiro()
    {
        QVariantList v;
        QString erro;
        // False means either the end or an error, and only the error text tells them apart. The
        // end is marked and the query closed before throwing, so the object is left in a finished
        // state either way.
        if (!m_ex->proxima(v, &erro)) {
            m_fim = true;
            m_ex->fecha();
            if (!erro.isEmpty())
                throw Relatorios::ErroRelatorio(QString::fromUtf8("Não foi possível ler os terceiros: %1").arg(erro));
            return;
        }
        // Columns are read by position, so the order of the SELECT in relatorioEtiquetas must stay
        // name first, then the three address lines. NULL or a missing column becomes empty text.
        auto t = [&v](int i) { return i < v.size() && !v[i].isNull() ? v[i].toString() : QString(); };
        m_texto = textoEtiqueta(t(0), t(1), t(2), t(3));
    }

    std::unique_ptr<Relatorios::ExecutorConsulta> m_ex;
    QString m_sql;
    QVariantMap m_params;
    int m_copias;
    int m_porLinha;
    // Copies of m_texto already placed. It carries over from one row to the next, which lets the
    // copies run on.
    int m_copiasFeitas = 0;
    bool m_fim = false;
    QString m_texto;
};

} // namespace

// The folder may not exist yet; gravaConfigEtiquetas creates it when saving.
QString caminhoConfigEtiquetas()
{
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(pasta).filePath(QStringLiteral("etiqs.cfg"));
}

// Writes the font first, then the eight numbers paired by position with the keys. A size of 10
// becomes "Sizes=10", the form that aplicaLinhasEtiquetas reads back.
QStringList linhasConfigEtiquetas(const ConfigEtiquetas& c)
{
    const int valores[] = {c.tamanho,      c.margem[0],     c.margem[1],     c.etiqueta[0],
                           c.etiqueta[1], c.translacao[0], c.translacao[1], c.porLinha};
    QStringList r{QStringLiteral("Fonte=") + c.fonte};
    for (int i = 0; i < 8; ++i)
        r << QString::fromLatin1(kChavesEtiq[i + 1]) + QLatin1Char('=') + QString::number(valores[i]);
    return r;
}

// Starts from the settings passed in and replaces just what the lines name, so a missing key keeps
// its value, an unknown one is ignored, and of two equal keys the last counts. Keys are compared
// with case.
ConfigEtiquetas aplicaLinhasEtiquetas(ConfigEtiquetas c, const QStringList& linhas, const QStringList& fontes)
{
    for (const QString& l : linhas) {
        const QString chave = l.left(5);
        // Position 5 is skipped as the separator without being looked at: "TxtM0=12" splits into
        // "TxtM0" and "12".
        const QString valor = l.mid(6).trimmed();
        if (chave == QLatin1String("Fonte")) {
            // A font that is not in the caller's list is ignored, so the settings do not switch to
            // a family the list cannot show.
            if (fontes.contains(valor))
                c.fonte = valor;
            continue;
        }
        // A value without a number reads as 0 and is then raised to the key's minimum: "Sizes=abc"
        // gives 1, not the previous size.
        const double n = numeroInicialEtiq(valor);
        if (chave == QLatin1String("Sizes"))
            c.tamanho = noIntervaloEtiq(n, 1, 99);
        else if (chave == QLatin1String("TxtM0"))
            c.margem[0] = noIntervaloEtiq(n, 0, 99);
        else if (chave == QLatin1String("TxtM1"))
            c.margem[1] = noIntervaloEtiq(n, 0, 99);
        else if (chave == QLatin1String("TxtE0"))
            c.etiqueta[0] = noIntervaloEtiq(n, 1, 99);
        else if (chave == QLatin1String("TxtE1"))
            c.etiqueta[1] = noIntervaloEtiq(n, 1, 99);
        else if (chave == QLatin1String("TxtT0"))
            c.translacao[0] = noIntervaloEtiq(n, 0, 99);
        else if (chave == QLatin1String("TxtT1"))
            c.translacao[1] = noIntervaloEtiq(n, 0, 99);
        else if (chave == QLatin1String("TxtP0"))
            c.porLinha = noIntervaloEtiq(n, 1, 4);
    }
    return c;
}

ConfigEtiquetas leConfigEtiquetas(const QString& caminho, const QStringList& fontes)
{
    const std::optional<QStringList> linhas = Texto1252::leLinhas(caminho);
    // A file that cannot be read is not an error here: the default settings apply.
    if (!linhas)
        return {};
    return aplicaLinhasEtiquetas({}, *linhas, fontes);
}

Resultado gravaConfigEtiquetas(const QString& caminho, const ConfigEtiquetas& c)
{
    const QString pasta = QFileInfo(caminho).absolutePath();
    if (!QDir().mkpath(pasta) || !Texto1252::escreveLinhas(caminho, linhasConfigEtiquetas(c)))
        return Resultado::falha(
            QString::fromUtf8("Não foi possível gravar as definições das etiquetas em %1.").arg(QDir::toNativeSeparators(caminho)));
    return Resultado::sucesso();
}

// Chosen on the first call and kept for the rest of the process, so fonts installed later are not
// noticed. It needs the GUI application object to exist, as the font database does.
QString fonteMedidaEtiqueta()
{
    static const QString familia = [] {
        const QString courier = QStringLiteral("Courier New");
        if (QFontDatabase::families().contains(courier, Qt::CaseInsensitive))
            return courier;
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return familia;
}

// In a fixed-width font the width of a space stands for that of any character, so the size is
// columns times that width by lines times the line height. The measure is taken once, and counts
// below 1 are treated as 1.
QSizeF tamanhoEtiqueta(int colunas, int linhas)
{
    // Measured on an image of 1440 dots an inch: one dot is one twip, whatever the screen.
    static const std::pair<double, double> medida = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        // Image resolution is given in dots per metre: 1440 / 0.0254 rounds to 56693.
        const int dpm = qRound(1440 / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        QFont f(fonteMedidaEtiqueta());
        f.setPointSizeF(8.25);
        f.setStyleHint(QFont::TypeWriter);
        const QFontMetricsF fm(f, &img);
        return std::make_pair(fm.horizontalAdvance(QLatin1Char(' ')), fm.height());
    }();
    return {std::max(1, colunas) * medida.first, std::max(1, linhas) * medida.second};
}

AmostraEtiquetas amostraEtiquetas(const ConfigEtiquetas& c, QSizeF e)
{
    AmostraEtiquetas a;
    const double m = kTwipsUnidadeAmostraMargem, g = kTwipsUnidadeEtiqueta;
    // The label and its shadow, at the margins.
    a.demo[0] = QRectF(c.margem[0] * m + 120, c.margem[1] * m + 2820, e.width(), e.height());
    a.demo[1] = QRectF(c.margem[0] * m + 180, c.margem[1] * m + 2880, e.width(), e.height());
    a.texto = a.demo[1].topLeft();
    // The left edges of the next label in the row, and the top edges of the label below.
    for (int i = 0; i < 2; ++i) {
        const QRectF& d = a.demo[i];
        // The shadow starts 60 further right and its strip is 60 narrower (675 against 735), so
        // both strips end at the same right edge. The strips below do the same in height with 450
        // and 390.
        a.demo[2 + i] = QRectF(c.translacao[0] * g + d.left() + d.width(), d.top(), i == 0 ? 735 : 675, d.height());
        a.demo[4 + i] = QRectF(d.left(), c.translacao[1] * g + d.top() + d.height(), d.width(), i == 0 ? 450 : 390);
    }
    return a;
}

QString textoEtiqueta(const QString& nome, const QString& m1, const QString& m2, const QString& m3)
{
    // An empty part keeps its line break, so the lines after it do not move up.
    return QStringList{nome, LinhaPostal::impressa(m1), LinhaPostal::impressa(m2), LinhaPostal::impressa(m3)}.join(QLatin1Char('\n'));
}

// Only prepares the report; the statement runs later, when the report starts, so the connection
// must still be open then.
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioEtiquetas(QSqlDatabase db, const FiltroEtiquetas& f)
{
    if (!db.isOpen())
        return Resultado::falha(QString::fromUtf8("A base de dados da empresa não está aberta."));
    // Left joins, because a third party without salesperson, country or zone still belongs in a
    // range of codes or names.
    QString sql = QStringLiteral(
        "SELECT vrelter.NOMETER, vrelter.MORADA1TER, vrelter.MORADA2TER, vrelter.MORADA3TER "
        "FROM ((vrelter LEFT JOIN vrelvend ON vrelter.VENDTER = vrelvend.VENDE_COD) "
        "LEFT JOIN vrelpai ON vrelter.CODPAISTER = vrelpai.PAISES_COD) "
        "LEFT JOIN vrelzon ON vrelter.CODZONATER = vrelzon.ZONAS_COD "
        "WHERE vrelter.TIPOTER = :tipo");
    QVariantMap p{{QStringLiteral("tipo"), f.tipo}};
    if (f.por == ListaEtiquetas::Codigo) {
        sql += QStringLiteral(" AND vrelter.CODTER >= :de AND vrelter.CODTER <= :ate");
        p.insert(QStringLiteral("de"), f.codigoDe);
        p.insert(QStringLiteral("ate"), f.codigoAte);
    } else {
        const QString coluna = f.por == ListaEtiquetas::Nome     ? QStringLiteral("vrelter.NOMETER")
                             : f.por == ListaEtiquetas::Pais     ? QStringLiteral("vrelpai.PAISES_TER")
                             : f.por == ListaEtiquetas::Vendedor ? QStringLiteral("vrelvend.VENDE_TER")
                                                                 : QStringLiteral("vrelzon.ZONAS_TER");
        // A range over names of a related table leaves out the third parties without one.
        if (f.por != ListaEtiquetas::Nome)
            sql += QStringLiteral(" AND ") + coluna + QStringLiteral(" IS NOT NULL");
        // An empty bound means no bound. The upper bound compares whole texts: up to "M" leaves
        // out "Maria", which sorts after it.
        if (!f.de.isEmpty()) {
            sql += QStringLiteral(" AND ") + coluna + QStringLiteral(" >= :de");
            p.insert(QStringLiteral("de"), f.de);
        }
        if (!f.ate.isEmpty()) {
            sql += QStringLiteral(" AND ") + coluna + QStringLiteral(" <= :ate");
            p.insert(QStringLiteral("ate"), f.ate);
        }
    }
    // A range of codes prints in code order; the other ranges by name.
    sql += f.por == ListaEtiquetas::Codigo ? QStringLiteral(" ORDER BY vrelter.TIPOTER, vrelter.CODTER")
                                           : QStringLiteral(" ORDER BY vrelter.TIPOTER, vrelter.NOMETER, vrelter.CODTER");

    using namespace Relatorios;
    Relatorio r = novoRelatorio(QStringLiteral("AREtiq"));
    // Every position is measured from the corner of the area the printer can print on.
    r.larguraPapel = f.papel.width();
    r.alturaPapel = f.papel.height();
    r.margemEsquerda = f.margensPapel.left();
    r.margemDireita = f.margensPapel.right();
    r.margemTopo = f.margensPapel.top();
    r.margemFundo = f.margensPapel.bottom();
    const double u = kTwipsUnidadeEtiqueta;
    // A size with zero or negative width or height counts as not given, and is then measured from
    // the columns and lines of the sheet settings.
    const QSizeF e = f.etiqueta.isEmpty() ? tamanhoEtiqueta(f.folha.etiqueta[0], f.folha.etiqueta[1]) : f.etiqueta;
    // The page header has no content and serves as the top margin of the labels on each page.
    r.cabecalhoPagina.altura = f.folha.margem[1] * u;
    r.rodapePagina.altura = 0;
    // translacao is the gap between labels, not the distance from one to the next, so the label's
    // height is added to it.
    r.detalhe.altura = f.folha.translacao[1] * u + e.height();
    // A long address must not stretch its row, or the following rows would drift off the labels on
    // the sheet.
    r.detalhe.podeCrescer = false;
    static const char* const campos[] = {"FE", "FE2", "FE3", "FE4"};
    // With a left margin of 300, labels 4000 wide and a gap of 100, the fields start at 300, 4400,
    // 8500 and 12600. All four are placed even when fewer labels go in a row; the definition
    // leaves the extra ones empty.
    double x = f.folha.margem[0] * u;
    for (const char* nome : campos) {
        Controlo c = campo(QString::fromLatin1(nome), x, 0, e.width(), e.height(), QString::fromLatin1(nome));
        c.fonte = f.fonte;
        c.tamanho = f.tamanhoFonte;
        c.alinhamento = Qt::AlignLeft | Qt::AlignTop;
        r.detalhe.adiciona(c);
        x += f.folha.translacao[0] * u + e.width();
    }
    PreparacaoRelatorio prep;
    prep.relatorio = std::move(r);
    prep.definicao = std::make_unique<DefinicaoEtiquetas>(std::make_unique<ModBD::ConsultaLayout>(db), sql, p, f.copias,
                                                          f.folha.porLinha);
    return prep;
}

} // namespace Listagens
