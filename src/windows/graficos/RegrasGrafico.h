// The rules of the charts window that do not need the chart itself: what each mouse and key event
// does in each drag mode (the action map), the action of each rotation option, how the
// "Eixo Fixo" option holds the view, and the chart type of each entry of "Tipo Gráfico".
#pragma once

#include <array>

namespace Graficos {

// The drag modes, in the order of the window's options.
enum class ModoArrasto { Mover, Dimensionar, Zoom, Rodar };

// The rotation options, top to bottom.
enum class Rotacao { Nenhuma, EixoX, EixoY, EixoZ, Vista, EixoFixo };

// The chart's actions.
enum Accao : int {
    AccaoInicia = 1,        // begin modifying the view (left button pressed)
    AccaoTermina = 2,       // end the modification
    AccaoCancela = 3,       // cancel the modification (Esc)
    AccaoRoda = 4,          // rotate while dragging
    AccaoDimensiona = 5,    // scale while dragging
    AccaoMove = 6,          // move while dragging
    AccaoIniciaZoom = 7,    // begin a zoom rectangle
    AccaoArrastaZoom = 8,   // drag the zoom rectangle
    AccaoTerminaZoom = 9,   // zoom into the rectangle
    AccaoCancelaZoom = 10,  // cancel the zoom (Esc)
    AccaoRepoe = 11,        // reset the view
    AccaoRodaX = 100,       // rotation constrained to the X axis
    AccaoRodaY = 101,
    AccaoRodaZ = 102,
    AccaoRodaVista = 103,   // about the eye point
    AccaoRodaLivre = 104
};

// The events of the map, by their window message numbers.
enum EventoGrafico : int { EventoMove = 512, EventoPrime = 513, EventoSolta = 514, EventoTecla = 256 };
inline constexpr int kTeclaEsc = 27;

struct EntradaMapa {
    int evento;        // EventoGrafico
    int modificador;   // 1: with the left button held
    int tecla;         // key code (Esc) or 0
    int accao;         // Accao
};

// The four entries of a drag mode: left button pressed, dragged, released, Esc.
std::array<EntradaMapa, 4> mapaAccoes(ModoArrasto modo);

// The action of a map for an event (0 when the map has none).
int accaoDe(const std::array<EntradaMapa, 4>& mapa, int evento, int tecla = 0);

// The action a rotation option performs on every change of the view; "Eixo Fixo" none (0).
int accaoRotacao(Rotacao r);

// The view's two angles in degrees: the first (the elevation) and the second (the turn).
struct AngulosVista {
    double primeiro = 0;
    double segundo = 0;
};

// "Eixo Fixo": the second angle 0, the first within 0 to 90 degrees.
AngulosVista aplicaEixoFixo(AngulosVista v);

// The view a rotation reaches from antes towards proposta under an option: free ("None",
// "Vista"); about a horizontal axis ("Eixo X", "Eixo Y") only the elevation moves, about the
// vertical one ("Eixo Z") only the turn; "Eixo Fixo" as aplicaEixoFixo.
AngulosVista restringeRotacao(Rotacao r, AngulosVista antes, AngulosVista proposta);

// The chart type of an entry of "Tipo Gráfico": 0 "Barras" gives 1, 1 "Superfície" 0, 2 "Pontos"
// 2; no entry (or another) gives -1, which changes nothing.
int tipoGrafico(int posicao);

} // namespace Graficos
