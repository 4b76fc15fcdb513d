#include "tests/support/game_messages.h"

#include <utility>

#include "tests/support/ui_package.h"

namespace qvt::test {
namespace {

constexpr uint32_t kGameMessageGroup = 0x7FA7DC7C;

// By the 1-based index the error codes lead to, with the refusals that lead there.
const std::pair<int, const char*> kPlacementErrors[] = {
    {1, "Não dá para pôr isso aqui."},                     // the generic message
    {2, "Esse andar não existe aqui."},                    // 3: no such level, no level above
    {4, "O terreno é íngreme demais."},                    // 49
    {5, "Não há um andar acima."},                         // 6
    {6, "Precisa ficar junto a uma parede."},              // 7
    {7, "Há uma parede na frente."},                       // 8, 65, 118, 132
    {9, "Só pode ficar do lado de fora."},                 // 10
    {10, "Só pode ficar dentro de casa."},                 // 11
    {11, "Há algo no caminho."},                           // 12, 127, 131
    {12, "Não dá para nivelar o terreno aqui."},           // 129
    {13, "Esse objeto não existe mais."},                  // 14
    {14, "A superfície não aguenta o peso."},              // 15
    {15, "Grande demais para caber aqui."},                // 16
    {17, "O chão precisa ser plano."},                     // 18, 73, 83
    {21, "Dinheiro insuficiente."},                        // 22
    {22, "Outro objeto já usa essa parede."},              // 23
    {25, "O lote não tem terreno."},                       // 26
    {26, "Um objeto nessa parede está em uso."},           // 27
    {32, "Nada sustenta isso."},                           // 72, 82
    {44, "Há um Tavi aí dentro."},                         // 45
    {45, "Tire antes a escada e o trampolim."},            // 46
    {47, "Só em ângulos de 45 graus."},                    // 76
    {48, "Há um arco ao lado."},                           // 77
    {50, "Há um objeto no poste da cerca."},               // 79
    {51, "Há um piso no caminho."},                        // 90
    {52, "Uma parede termina nesse canto."},               // 91
    {53, "Uma parede do andar de baixo termina nesse canto."},  // 92
    {54, "Há um Tavi ou um objeto em cima."},              // 97
    {57, "Não dá para baixar mais o terreno."},            // 101
    {58, "Não dá para subir mais o terreno."},             // 102
    {59, "O piso passaria por cima de um objeto."},        // 104
    {60, "O andar de cima não pode subir junto."},         // 105
    {61, "O andar de baixo não pode descer junto."},       // 106
    {62, "A escada precisa de um piso no andar de cima."},  // 108
    {63, "Não pode ficar abaixo do chão nem na piscina."},  // 28, 109
    {64, "O alto da escada precisa ser plano."},           // 110
    {65, "O terreno em volta da escada não pode mudar."},  // 111
    {66, "Há algo no alto da escada."},                    // 112
    {67, "Não há lugar para o pé da escada."},             // 113
    {68, "Há algo acima dos degraus."},                    // 114
    {69, "Há algo no caminho dos degraus."},               // 115, 116
    {71, "A escada não chega ao chão."},                   // 119
    {72, "A escada não cabe aqui."},                       // 120
    {75, "Há um Tavi no caminho."},                        // 75
    {78, "Piscinas só vão no terreno, num retângulo."},    // 134
    {79, "Só pode ficar num poste de cerca."},             // 121
    {89, "Só dá para mexer no terreno descoberto."},       // 139
    {90, "Não há terreno aqui."},                          // 138
    {91, "Não pode ficar nesse tipo de chão."},            // 25, 140 to 144
    {94, "Não pode ficar ao lado de uma parede."},         // 80
    {95, "Apague a piscina de borda a borda, sem deixar faixas estreitas."},  // 135
};

}  // namespace

std::vector<std::string> placementErrorTexts() {
    std::vector<std::string> texts(98);
    for (const auto& [index, text] : kPlacementErrors) texts[static_cast<size_t>(index - 1)] = text;
    return texts;
}

std::vector<std::string> dialogButtonTexts() { return {"OK", "Cancelar", "Sim", "Não"}; }

std::vector<std::string> leaveLotTexts() {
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

std::vector<PackageResource> dialogTextResources() {
    return {uiStringsResource(kGameMessageGroup, 142, dialogButtonTexts()),
            uiStringsResource(kGameMessageGroup, 153, leaveLotTexts())};
}

}  // namespace qvt::test
