// Layout files (.rpx): this program's own declarative XML description of a report.
//
//   <relatorio nome="..." orientacao="retrato|paisagem" largura="11906" altura="16838"
//              margemEsquerda=".." margemDireita=".." margemTopo=".." margemFundo="..">
//     <dados>                                  optional: the layout's own data
//       <sql>SELECT ... WHERE X = :nome</sql>  one read-only SELECT, named parameters
//       <parametro nome="nome" tipo="texto|numero|data"/>
//     </dados>
//     <seccao tipo="CabecalhoRelatorio|CabecalhoPagina|Detalhe|RodapePagina|RodapeRelatorio"
//             nome=".." altura=".." visivel="1" novaPagina="antes|depois|ambas"
//             manterJunto="1" fundo="#rrggbb"> controls </seccao>
//     <grupo nome="Group1" quebra="COLUNA" paginas="grupo">   paginas="grupo": each value of the
//                                              group on pages of its own, numbered from 1
//       <cabecalho altura=".." ...> controls </cabecalho>
//       <rodape altura=".." ...> controls </rodape>
//     </grupo>                                 groups nest in document order, outermost first
//   </relatorio>
//
// Controls (positions in twips: x, y, largura, altura; fonte, tamanho in points, negrito,
// italico, sublinhado, cor, fundo, alinhamento="esquerda|centro|direita|justificado",
// vertical="topo|meio|fundo", quebra="1", crescer="1", borda="1", visivel="0"):
//   <rotulo texto=".."/>
//   <campo campo="COLUNA" formato="#,##0.00" resumo="soma|contagem|media|minimo|maximo"
//          ambito="grupo|pagina|relatorio" grupo="Group1" ligacao="="/>
//   <campo script="Campo|CampoC|CampoX|CampoOL" chave="EMPRESANOME"/>   script object "VBCode"
//   <campo script="CampoC" chave="VALORCHEQUE" posicao="2"/>   with a position (a cheque's slot)
//   <campo ... texto="Fax: %1"/>   the value shown inside a text (%1); no value shows nothing
//   <linha espessura="15"/>  from (x, y) to (x + largura, y + altura)
//   <caixa espessura="15" fundo="#eeeeee"/>
//   <imagem ficheiro="logotipo.png"/>   a bare file name in the layouts folder
//   <textoRico texto="&lt;b&gt;...&lt;/b&gt;" crescer="1"/>   rich text (HTML subset), or campo=".."
//   <pagina tipo="numero|total|de" texto="Página %1 de %2"/>
//   <codigoBarras campo="ART_COD" simbologia="ean13|ean8|code128|code39|upca|itf14" legivel="0"/>
//          bars drawn as vectors; a value the symbology refuses prints as text
//
// A layout carries no connection string, no credentials and no script: the loader refuses
// any element it does not know, a DTD, and a statement that is not a single read-only SELECT.
// It refuses as well a file larger than kMaxBytesLayout and a layout beyond the engine's
// bounds (controls, groups, depth of expressions: MotorRelatorio.h).
#pragma once

#include "platform/relatorios/Relatorio.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace Relatorios::LayoutXml {

inline constexpr qint64 kMaxBytesLayout = 2 * 1024 * 1024;

std::optional<Relatorio> le(const QString& caminho, QString* erro = nullptr);
std::optional<Relatorio> leTexto(const QByteArray& xml, QString* erro = nullptr);

// The file of a layout name inside the layouts folder: only the bare file name counts, and
// ".rpx" is added when missing. Empty when the name holds no usable file name.
QString caminhoLayout(const QString& pasta, const QString& nome);

} // namespace Relatorios::LayoutXml
