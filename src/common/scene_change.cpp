/*
 * Plays a cover-and-uncover effect around a screen change, one step per frame. A SceneChange call
 * builds a hidden overlay and hands it to SceneLoader, which passes it to a SceneLoaderThread on a
 * persistent node; its coroutine repeats Step, and mode counts through the stages until End puts
 * the thread back to rest. SceneLoader::IsActive is the gate, checked before an overlay is made
 * and again in Start. The overlay template has to be registered before a fade is asked for, or the
 * screen changes at once without one.
 */
#include "common/scene_change.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/scene/scene.h"

using namespace platform;

namespace SceneChangeEffect {

// The fade keeps its own colour and copies it to the image here. Without an image the alpha still
// counts, so the stages still end.
void FadeInOut::Apply() {
  if (image) image->color = color;
}

void FadeInOut::LoadStart() {
  GetNode().SetActive(true);
  // Keeps the overlay alive while LoadTarget replaces the screen under it; the fade in afterwards
  // runs on this same node.
  GetNode().SetPersistent(true);
  color.a = 0.0f;
  Apply();
}

void FadeInOut::LoadFirst() {
  GetNode().SetActive(true);
  GetNode().SetPersistent(true);
  color.a = 1.0f;
  Apply();
}

// Alpha grows by speed per call. With the template's 0.08 the thirteenth call reaches 1.04, which
// is cut back to 1 and reported as done, so LoadEffectIn starts from exactly full cover.
bool FadeInOut::LoadEffectOut() {
  color.a += speed;
  const bool done = color.a >= 1.0f;
  if (done) color.a = 1.0f;
  Apply();
  return done;
}

// The fade has nothing to wait for, so Kind::Change spends a single step here; ChangeAsync ignores
// this result and watches the screen change instead.
bool FadeInOut::LoadEffectIdle() { return true; }

bool FadeInOut::LoadEffectIn() {
  color.a -= speed;
  const bool done = color.a <= 0.0f;
  if (done) color.a = 0.0f;
  Apply();
  return done;
}

void FadeInOut::LoadEnd() {
  GetNode().SetActive(false);
  Node::Destroy(&GetNode());
}

// In a copied node tree the pointer must lead to the copy's own image, or two fades would colour
// one overlay.
void FadeInOut::Remap(const CopyContext& ctx) { image = ctx.Map(image); }

}  // namespace SceneChangeEffect

// --- the loader --------------------------------------------------------------------------------

void SceneLoaderThread::Begin(Kind kind, std::string name, int index, ISceneLoadEvent* ev) {
  kind_ = kind;
  sceneName = std::move(name);
  sceneBuildIndex = index;
  iSceneLoadEvent = ev;
  // An effect that is not a component has no node to watch; effectNode_ then stays null and Step
  // does not take its lost-overlay branch.
  auto* asComponent = dynamic_cast<Component*>(ev);
  effectNode_ = asComponent ? asComponent->NodePtr() : nullptr;
  // Set before the routine starts, so a request made from inside the first step is already
  // refused.
  IsActive = true;
  mode = 0;
  asyncOperation.reset();
  GetNode().SetActive(true);
  update = scope_.Start(Steps());
}

void SceneLoaderThread::OnDestroy() {
  scope_.StopAll();
  // A newer loader may already hold the static pointer; it is cleared only while it still points
  // here.
  if (SceneLoader::sceneLoaderThread == this) SceneLoader::sceneLoaderThread = nullptr;
}

Routine SceneLoaderThread::Steps() {
  while (!Step()) co_await NextFrame{};
}

void SceneLoaderThread::LoadTarget() {
  if (!sceneName.empty()) {
    Scene::Main().LoadScreen(sceneName);
  } else {
    Scene::Main().LoadScreen(sceneBuildIndex);
  }
}

void SceneLoaderThread::End() {
  sceneName.clear();
  sceneBuildIndex = -1;
  iSceneLoadEvent = nullptr;
  effectNode_ = nullptr;
  asyncOperation.reset();
  update = {};
  GetNode().SetActive(false);
  IsActive = false;
}

bool SceneLoaderThread::Step() {
  ISceneLoadEvent* ev = iSceneLoadEvent;
  // An effect whose overlay was destroyed under us (a test reset, a screen that removed it) is
  // never called again; the change itself still completes.
  if (ev && dynamic_cast<Component*>(ev) && !effectNode_) {
    Log("SceneLoader: the change effect disappeared during a change to {}", sceneName.empty() ? std::to_string(sceneBuildIndex) : sceneName);
    // The stage numbers tell whether LoadTarget has already run: it runs in stage 0 of First, 1 of
    // Change and 2 of ChangeAsync, and mode is one higher afterwards. Loading again past that
    // point would build the screen twice.
    const bool loaded = kind_ == Kind::First ? mode >= 1 : kind_ == Kind::Change ? mode >= 2 : mode >= 3;
    if (!loaded) {
      if (asyncOperation) asyncOperation->allowSceneActivation = true;
      LoadTarget();
    }
    End();
    return true;
  }
  switch (kind_) {
    case Kind::Change:
      switch (mode) {
        case 0:
          ev->LoadStart();
          ++mode;
          return false;
        case 1:
          // The target loads in the step that reports full cover, so the swap is not seen.
          if (ev->LoadEffectOut()) {
            LoadTarget();
            ++mode;
          }
          return false;
        case 2:
          if (ev->LoadEffectIdle()) ++mode;
          return false;
        case 3:
          if (ev->LoadEffectIn()) ++mode;
          return false;
        // With the template's speed a whole change takes 1 + 13 + 1 + 13 + 1 = 29 steps, this one
        // included.
        default:
          ev->LoadEnd();
          End();
          return true;
      }
    case Kind::ChangeAsync:
      switch (mode) {
        case 0:
          // The screens are plain code and build within one frame: "loading" is ready at once and
          // only waits for permission to show.
          asyncOperation = std::make_unique<AsyncOperation>();
          asyncOperation->sceneName = sceneName;
          asyncOperation->sceneBuildIndex = sceneBuildIndex;
          asyncOperation->progress = 0.9f;
          ev->LoadStart();
          ++mode;
          return false;
        case 1:
          if (ev->LoadEffectOut()) ++mode;
          return false;
        case 2:
          ev->LoadEffectIdle();
          // Stage 0 set progress to this same literal, so the test holds on the first pass.
          if (asyncOperation->progress >= 0.9f) {
            asyncOperation->allowSceneActivation = true;
            LoadTarget();
            ++mode;
          }
          return false;
        case 3:
          ev->LoadEffectIdle();
          // Uncovering waits until no screen change is pending, so the fade does not open on the
          // old screen.
          if (!Scene::Main().ScreenChangePending()) {
            asyncOperation->progress = 1.0f;
            asyncOperation->isDone = true;
            ++mode;
          }
          return false;
        case 4:
          if (ev->LoadEffectIn()) ++mode;
          return false;
        default:
          ev->LoadEnd();
          End();
          return true;
      }
    case Kind::First:
      switch (mode) {
        case 0:
          // The first screen has nothing to fade out from: the overlay starts opaque and the
          // target loads in the same step.
          ev->LoadFirst();
          LoadTarget();
          ++mode;
          return false;
        case 1:
          if (ev->LoadEffectIn()) ++mode;
          return false;
        default:
          ev->LoadEnd();
          End();
          return true;
      }
  }
  return true;
}

// --- static fronts -----------------------------------------------------------------------------

SceneLoaderThread& SceneLoader::Thread() {
  // A scene reset can take the holder away while the static pointers remain, so a new pair is made
  // when either is gone.
  if (!holder_ || !sceneLoaderThread || holder_->IsDestroyed()) {
    Node* node = Scene::Main().CreateNode("SceneLoaderThread");
    node->SetPersistent(true);
    sceneLoaderThread = node->AddComponent<SceneLoaderThread>();
    node->SetActive(false);
    holder_ = node;
  }
  return *sceneLoaderThread;
}

bool SceneLoader::IsActive() {
  // The holder lives for the run; only a scene reset (tests) takes it away.
  if (!holder_ || holder_->IsDestroyed()) return false;
  return sceneLoaderThread && sceneLoaderThread->IsActive;
}

void SceneLoader::Start(SceneLoaderThread::Kind kind, std::string name, int index, ISceneLoadEvent* ev) {
  if (IsActive()) return;  // one change at a time
  // Without an effect the screen changes at once; the loader is not started and IsActive stays
  // false.
  if (!ev) {
    if (!name.empty()) {
      Scene::Main().LoadScreen(name);
    } else {
      Scene::Main().LoadScreen(index);
    }
    return;
  }
  Thread().Begin(kind, std::move(name), index, ev);
}

// The name versions pass index -1 and the index versions an empty name; Start and LoadTarget read
// an empty name as a request by index.
void SceneLoader::ChangeScene(std::string_view n, ISceneLoadEvent* ev) { Start(SceneLoaderThread::Kind::Change, std::string(n), -1, ev); }
void SceneLoader::ChangeScene(int i, ISceneLoadEvent* ev) { Start(SceneLoaderThread::Kind::Change, {}, i, ev); }
void SceneLoader::ChangeSceneAsync(std::string_view n, ISceneLoadEvent* ev) { Start(SceneLoaderThread::Kind::ChangeAsync, std::string(n), -1, ev); }
void SceneLoader::ChangeSceneAsync(int i, ISceneLoadEvent* ev) { Start(SceneLoaderThread::Kind::ChangeAsync, {}, i, ev); }
void SceneLoader::FirstScene(std::string_view n, ISceneLoadEvent* ev) { Start(SceneLoaderThread::Kind::First, std::string(n), -1, ev); }
void SceneLoader::FirstScene(int i, ISceneLoadEvent* ev) { Start(SceneLoaderThread::Kind::First, {}, i, ev); }

// --- fades -------------------------------------------------------------------------------------

void SceneChange::RegisterFadeTemplate() {
  if (HasTemplate(FadeTemplate)) return;
  RegisterTemplate(FadeTemplate, [](Scene& s, Node* parent) -> Node* {
    // Above every screen canvas, dialogs included.
    Node* root = parent ? s.CreateUiNode("SceneChangeEffect", parent) : s.CreateCanvas("SceneChangeEffect", 30000);
    if (parent) root->Stretch();
    auto* img = root->AddComponent<Image>();
    img->color = Color::Rgb(24, 28, 34, 0);
    img->raycastTarget = true;  // no taps reach the screen while it changes
    auto* fade = root->AddComponent<SceneChangeEffect::FadeInOut>();
    fade->image = img;
    // Takes over the image's tint; otherwise the first Apply would paint the component's default
    // black.
    fade->color = img->color;
    fade->speed = 0.08f;  // about a fifth of a second each way at 60 frames a second
    return root;
  });
}

SceneChangeEffect::FadeInOut* SceneChange::CreateSceneChangeFadeInOut() {
  Node* node = Scene::Main().InstantiateTemplate(FadeTemplate);
  if (!node) {
    Log("SceneChange: the fade overlay {} is missing; changing screens without it", FadeTemplate);
    return nullptr;
  }
  auto* fade = node->GetComponent<SceneChangeEffect::FadeInOut>();
  node->SetActive(false);
  return fade;
}

namespace {

// Target is the screen's name or index and selects the matching SceneLoader overload. A missing
// template gives a null effect, which Start treats as a direct change.
template <class Target>
void WithFade(Target target, void (*start)(Target, ISceneLoadEvent*)) {
  // A request during a change is ignored before an overlay is made for it, so none is left behind.
  if (SceneLoader::IsActive()) return;
  start(target, SceneChange::CreateSceneChangeFadeInOut());
}

}  // namespace

void SceneChange::FadeInOut(std::string_view n) { WithFade<std::string_view>(n, SceneLoader::ChangeScene); }
void SceneChange::FadeInOut(int i) { WithFade<int>(i, SceneLoader::ChangeScene); }
void SceneChange::FadeInOutAsync(std::string_view n) { WithFade<std::string_view>(n, SceneLoader::ChangeSceneAsync); }
void SceneChange::FadeInOutAsync(int i) { WithFade<int>(i, SceneLoader::ChangeSceneAsync); }
void SceneChange::FadeIn(std::string_view n) { WithFade<std::string_view>(n, SceneLoader::FirstScene); }
void SceneChange::FadeIn(int i) { WithFade<int>(i, SceneLoader::FirstScene); }
void SceneChange::FadeInAsync(std::string_view n) { WithFade<std::string_view>(n, SceneLoader::FirstScene); }
void SceneChange::FadeInAsync(int i) { WithFade<int>(i, SceneLoader::FirstScene); }
