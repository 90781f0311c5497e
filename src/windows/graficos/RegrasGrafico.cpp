/*
 * Functions over small values that keep no state, so a result depends on its arguments alone.
 * mapaAccoes builds the table of a drag mode and accaoDe looks an event up in it. The rotation
 * functions pair an option with its action code and limit how far a proposed view may depart from
 * the current one.
 */
#include "windows/graficos/RegrasGrafico.h"

#include <algorithm>

namespace Graficos {

std::array<EntradaMapa, 4> mapaAccoes(ModoArrasto modo)
{
    const bool zoom = modo == ModoArrasto::Zoom;
    int arrasto = AccaoRoda;
    switch (modo) {
    case ModoArrasto::Mover:
        arrasto = AccaoMove;
        break;
    case ModoArrasto::Dimensionar:
        arrasto = AccaoDimensiona;
        break;
    case ModoArrasto::Zoom:
        arrasto = AccaoArrastaZoom;
        break;
    case ModoArrasto::Rodar:
        arrasto = AccaoRoda;
        break;
    }
    return {{{EventoPrime, 0, 0, zoom ? AccaoIniciaZoom : AccaoInicia},
             {EventoMove, 1, 0, arrasto},
             {EventoSolta, 0, 0, zoom ? AccaoTerminaZoom : AccaoTermina},
             {EventoTecla, 1, kTeclaEsc, zoom ? AccaoCancelaZoom : AccaoCancela}}};
}

// The first entry whose event and key both match wins; modificador is not compared. In a Zoom map
// event 256 with key 27 gives 10, while the same event with key 0 gives 0.
int accaoDe(const std::array<EntradaMapa, 4>& mapa, int evento, int tecla)
{
    for (const EntradaMapa& e : mapa)
        if (e.evento == evento && e.tecla == tecla)
            return e.accao;
    return 0;
}

int accaoRotacao(Rotacao r)
{
    switch (r) {
    case Rotacao::EixoX:
        return AccaoRodaX;
    case Rotacao::EixoY:
        return AccaoRodaY;
    case Rotacao::EixoZ:
        return AccaoRodaZ;
    case Rotacao::Vista:
        return AccaoRodaVista;
    case Rotacao::Nenhuma:
        return AccaoRodaLivre;
    case Rotacao::EixoFixo:
        return 0;
    }
    return 0;
}

AngulosVista aplicaEixoFixo(AngulosVista v)
{
    // Not at least 0 (a NaN included) becomes 0.
    if (!(v.primeiro >= 0))
        v.primeiro = 0;
    else if (v.primeiro > 90)
        v.primeiro = 90;
    v.segundo = 0;
    return v;
}

// From {20, 30} towards {50, 70}, "Eixo X" gives {50, 30}, "Eixo Z" {20, 70} and "Eixo Fixo" {50,
// 0}.
AngulosVista restringeRotacao(Rotacao r, AngulosVista antes, AngulosVista proposta)
{
    switch (r) {
    case Rotacao::Nenhuma:
    case Rotacao::Vista:
        return proposta;
    case Rotacao::EixoX:
    case Rotacao::EixoY:
        return {proposta.primeiro, antes.segundo};
    case Rotacao::EixoZ:
        return {antes.primeiro, proposta.segundo};
    case Rotacao::EixoFixo:
        return aplicaEixoFixo(proposta);
    }
    return proposta;
}

int tipoGrafico(int posicao)
{
    switch (posicao) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
        return 2;
    default:
        return -1;
    }
}

} // namespace Graficos
