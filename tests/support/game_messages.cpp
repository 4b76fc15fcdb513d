/*
 * Fills the game's message tables as vectors of strings in which a text's position is its key, so
 * gaps are kept as empty strings. The placement refusals come from a sparse table of index and
 * text pairs that placementErrorTexts spreads over a vector, while the other two tables are
 * written out by position. dialogTextResources packs the dialog buttons and the leaving questions
 * as string resources of one group. The placement texts are handed out only as strings, for the
 * caller to pack.
 */
#include "tests/support/game_messages.h"

#include <utility>

#include "tests/support/ui_package.h"

namespace qvt::test {
namespace {

// Shared by both resources of dialogTextResources, which differ only in their instance, 142 and
// 153.
constexpr uint32_t kGameMessageGroup = 0x7FA7DC7C;

// By the 1-based index the error codes lead to, with the refusals that lead there. Index
// 91 stays empty: its codes (the kinds of ground an object may not stand on) show their
// own, more exact reasons.
const std::pair<int, const char*> kPlacementErrors[] = {
    // The generic message: the tools reach it only off what may be changed (off the lot, a
    // locked tile, a corner on the lot's edge).
    {1, "Fica fora da área do lote onde se pode construir."},
    {2, "Não há um andar ali."},                           // 3: no such level, no level above
    {4, "O terreno é íngreme demais."},                    // 49
    {5, "Não há um andar acima para isso."},               // 6
    {6, "Precisa de uma parede ao lado."},                 // 7
    {7, "Há uma parede na frente."},                       // 8, 65, 118, 132
    {9, "Só pode ficar do lado de fora."},                 // 10
    {10, "Só pode ficar dentro de casa."},                 // 11
    {11, "Há algo no caminho."},                           // 12, 127, 131
    {12, "O terreno ali não pode ser nivelado."},          // 129
    {13, "Esse objeto não existe mais."},                  // 14
    {14, "Essa superfície não aguenta isso."},             // 15
    {15, "É grande demais."},                              // 16
    {16, "Só o objeto inteiro pode ser posto."},
    {17, "O chão precisa ser plano."},                     // 18, 73, 83
    {21, "Dinheiro insuficiente."},                        // 22
    {22, "Outro objeto já usa essa parede."},              // 23
    {25, "Este lote não tem terreno."},                    // 26
    {26, "Um objeto na parede está em uso."},              // 27
    {32, "Nada sustenta isso."},                           // 72, 82
    {44, "Há um Tavi no caminho."},                        // 45
    {45, "Tire antes a escada e o trampolim da piscina."},  // 46
    {47, "Só em ângulos de 45 graus."},                    // 76
    {48, "Há um arco ao lado."},                           // 77
    {50, "Há um objeto no poste da cerca."},               // 79
    {51, "Há piso sobre esse canto."},                     // 90
    {52, "Há uma parede nesse canto."},                    // 91
    {53, "Há uma parede embaixo desse canto."},            // 92
    {54, "Há um Tavi ou um objeto em cima."},              // 97
    {57, "Não dá para baixar mais o terreno."},            // 101
    {58, "Não dá para subir mais o terreno."},             // 102
    {59, "O piso passaria por cima de um objeto."},        // 104
    {60, "O andar de cima não pode acompanhar o terreno."},  // 105
    {61, "O andar de baixo não pode acompanhar o terreno."},  // 106
    {62, "A escada desce de um piso de um andar de cima: suba um andar e arraste a partir do piso."},  // 108
    {63, "Há uma piscina ou a borda do lote no caminho."},  // 28, 109
    {64, "O piso do topo da escada não é plano."},         // 110
    {65, "O terreno não pode ser moldado para a escada."},  // 111
    {66, "Há algo no topo da escada."},                    // 112
    {67, "O pé da escada está bloqueado ou fora da linha."},  // 113
    {68, "Há algo sobre a escada num andar de cima."},     // 114
    {69, "Há algo no caminho da escada."},                 // 115, 116
    {70, "A escada não cabe aqui."},                       // 117
    {71, "A escada não encontra um piso embaixo."},        // 119
    {72, "A escada ficaria curta demais: arraste mais longe."},  // 120
    {75, "Há um Tavi no caminho."},                        // 75
    {78, "A piscina precisa ser um retângulo no terreno."},  // 134
    {79, "Só pode ficar num poste de cerca."},             // 121
    {89, "Só o terreno descoberto pode ser editado."},     // 139
    {90, "Este lote não tem terreno."},                    // 138
    {94, "Há uma parede ao lado."},                        // 80
    {95, "Apague a piscina de lado a lado, sem deixar uma faixa estreita."},  // 135
    {97, "O andar ficaria alto demais."},
};

}  // namespace

// Starts from empty strings and writes each pair of kPlacementErrors to its own slot, so the pairs
// need no order and an index missing from the table reads as an empty text. If an index stood
// there twice, the later pair would win.
std::vector<std::string> placementErrorTexts() {
    // Must be at least the highest index in the table. Index 97 lands in slot 96, so 98 slots hold
    // them all.
    std::vector<std::string> texts(98);
    // Turns the 1-based index into a 0-based slot: index 21 ("Dinheiro insuficiente.") goes to
    // texts[20]. An index of 0 would wrap round in the cast and write outside the vector.
    for (const auto& [index, text] : kPlacementErrors) texts[static_cast<size_t>(index - 1)] = text;
    return texts;
}

// The order is the content: "OK" is position 0 and "Não" position 3. Inserting a text before the
// end would shift the ones after it to other positions.
std::vector<std::string> dialogButtonTexts() { return {"OK", "Cancelar", "Sim", "Não"}; }

// The subscripts here are 0-based vector positions, unlike the indexes of kPlacementErrors, so
// texts[3] is the fourth string. The slots left empty keep the later texts in their places.
std::vector<std::string> leaveLotTexts() {
    // One more than the last subscript used, 26; a text at a higher position needs a larger size
    // first.
    std::vector<std::string> texts(27);
    texts[3] = "Salvar?";
    texts[4] = "Quer salvar o jogo antes de voltar para o bairro?";
    texts[5] = "Sair?";
    texts[6] = "Quer salvar o jogo antes de sair?";
    texts[24] = "Salvar e sair";
    texts[25] = "Sair sem salvar";
    texts[26] = "Não sair";
    return texts;
}

// Builds both resources afresh on each call, so the caller owns them.
std::vector<PackageResource> dialogTextResources() {
    return {uiStringsResource(kGameMessageGroup, 142, dialogButtonTexts()),
            uiStringsResource(kGameMessageGroup, 153, leaveLotTexts())};
}

}  // namespace qvt::test
