/*
 * Hands the platform a builder for a card with a king, a keyed message, the folder's path and one
 * button that asks the application to quit.
 */
#include "shell/already_open.h"

#include "common/shell_style.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

using namespace platform;
using namespace shell_style;

void RegisterAlreadyOpenScreen(std::string dataDir) {
  // The builder holds its own copy of the path, since it can run after this function and its
  // parameter are gone.
  RegisterScreen(
      AlreadyOpenScreenName,
      [dataDir](Scene& s) {
        Node* canvas = s.CreateCanvas("Canvas");
        Node* bg = MakePanel(s, canvas, "Background", {0, 0}, {CanvasWidth, CanvasHeight}, Felt);
        bg->Stretch();
        bg->GetComponent<Image>()->raycastTarget = false;
        Node* card = MakePanel(s, canvas, "Card", {0, 0}, {640, 560}, Paper, 28);
        Text* king = MakeText(s, card, "King", "\xE2\x99\x9A", {0, 190}, {140, 140}, 100, Felt);  // U+265A
        king->wrap = false;
        Text* msg = MakeKeyedText(s, card, "Message", "lock.message", {0, 40}, {560, 170}, 32, Ink);
        msg->bold = true;
        Text* path = MakeText(s, card, "Path", dataDir, {0, -95}, {560, 90}, 24, InkSoft);
        // A long path shrinks from 24 to fit its box, but not below 14, so that it stays readable.
        path->bestFit = true;
        path->minFontSize = 14;
        Node* quit = MarkDefault(MakeKeyedButton(s, card, "Quit Button", "lock.quit", {0, -205}, {260, 84},
                                                 ButtonKind::Primary, 32));
        quit->GetComponent<Button>()->onClick.AddListener([] {
          Log("AlreadyOpen: quit");
          Input::RequestQuit();
        });
      },
      ScreenShape::Turns);
}
