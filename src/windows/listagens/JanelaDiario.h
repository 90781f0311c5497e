// The frame of the journal windows (documents, third parties, commissions, article movements):
// a listing window (JanelaListagem: "&Ver", "Exportar", "&Sair", the viewer, MDI placement)
// with the filters every journal has, filled alike: the currency list (with or without
// "Nenhum"), the two document-type lists, the movement-type list that refills them where the
// journal has the refill, and the default dates from the working date.
//
// "Ver" refuses, with a message, empty type lists and an empty currency list (where the list
// has no "Nenhum"); otherwise it runs the journal's preparer with the captured filters.
//
//   FrmDX::FrmDX(QSqlDatabase db, QSize principal, QDate trabalho)
//       : JanelaDiario(db, ConfiguracaoDiario{...}, principal, trabalho)
//   {
//       ... lay out CmbCamb, TxtDaData, TxtAData, CmbDoTipo, CmbAoTipo, cmbTMov with the
//           window's own controls in painel() ...
//       encheTipos(Listagens::leTiposDocumento(db));   // or encheMovimentos(lista, 0)
//       defineVerDiario([this] { return Listagens::relatorioX(bd(), filtro()); });
//   }
#pragma once

#include "data/listagens/Diarios.h"
#include "windows/listagens/JanelaListagem.h"

#include <QSqlDatabase>
#include <vector>

class QComboBox;
class QDateEdit;

namespace Janelas {

struct ConfiguracaoDiario {
    QString titulo;
    int margemLargura = 345;       // twips the viewer leaves of the window's width
    int margemAltura = 1950;       // and of its height
    bool comNenhum = true;         // the currency list starts with "Nenhum"
    Listagens::PrimeiraData primeiraData = Listagens::PrimeiraData::InicioMes;
    // Positions of the old viewer toolbar that the window hides (0 the table of contents,
    // 2 print, 11 to 13 zoom, 15 to 17 pages...); those the viewer has are switched off.
    std::vector<int> ferramentasOcultas;
};

class JanelaDiario : public JanelaListagem {
    Q_OBJECT
public:
    // trabalho: the working date the default dates come from.
    JanelaDiario(QSqlDatabase db, const ConfiguracaoDiario& cfg, QSize principal, const QDate& trabalho,
                 QWidget* pai = nullptr);

    QComboBox* CmbCamb = nullptr;
    QDateEdit* TxtDaData = nullptr;
    QDateEdit* TxtAData = nullptr;
    QComboBox* CmbDoTipo = nullptr;
    QComboBox* CmbAoTipo = nullptr;
    QComboBox* cmbTMov = nullptr;

    QSqlDatabase bd() const { return m_db; }

    // The currency list afresh: "Nenhum" first where it has it, then the currencies; selects
    // "Nenhum", or the active currency (nothing when it is missing). False when unreadable.
    bool encheMoedas(qint64 moedaActiva = 0);
    // Both type lists from a list read: the first type selected in the first, the last in the
    // second. A failure empties them and is told to the user.
    void encheTipos(const ResultadoDe<ModBD::Lista>& tipos);
    // Two range lists (from, to) alike from a list read: the first entry selected in the
    // first, the last in the second. A failure empties them and is told to the user.
    static void encheIntervalo(QComboBox* de, QComboBox* ate, const ResultadoDe<ModBD::Lista>& lista);
    // The movement-type list of a journal with the refill: choosing an entry refills the type
    // lists with that movement's types. Selects the entry given, which fills them.
    void encheMovimentos(Listagens::ListaMovimentos lista, int seleccao = 0);
    // The default dates from the working date.
    void defineDatas(const QDate& trabalho);

    // The captured choices.
    Listagens::EscolhaMoeda escolhaMoeda() const;
    bool temTipos() const;
    qint64 doTipo() const;
    qint64 aoTipo() const;

    // What "Ver" runs, after the frame's checks.
    void defineVerDiario(JanelaRelatorio::Preparador preparar);

    static QString mensagemSemTipos();
    static QString mensagemSemMoeda();

private:
    QSqlDatabase m_db;
    ConfiguracaoDiario m_cfg;
    Listagens::ListaMovimentos m_movimentos = Listagens::ListaMovimentos::Documentos;
    bool m_comRefill = false;
};

// The viewer tools that positions of the old viewer toolbar stand for (positions without a
// tool of this viewer give nothing).
QStringList ferramentasDePosicoes(const std::vector<int>& posicoes);

} // namespace Janelas
