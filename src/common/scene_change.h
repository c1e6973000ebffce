#pragma once
// Screen changes. Every change in the game goes through SceneChange::FadeInOut(name): the screen
// fades out, the next one is built, and it fades in. While a change runs, further requests are
// ignored, so a second tap on a screen button during a fade does nothing.
#include <memory>
#include <string>
#include <string_view>

#include "platform/routine.h"
#include "platform/scene/node.h"
#include "platform/ui/ui.h"

// A screen-change effect, driven one frame at a time by the loader.
class ISceneLoadEvent {
 public:
  virtual ~ISceneLoadEvent() = default;
  virtual void LoadFirst() = 0;        // prepare for the very first screen (starts covering)
  virtual void LoadStart() = 0;        // prepare for a change (starts uncovered)
  virtual bool LoadEffectOut() = 0;    // one frame of covering; true when fully covered
  virtual bool LoadEffectIdle() = 0;   // one frame while the new screen loads; true when ready
  virtual bool LoadEffectIn() = 0;     // one frame of uncovering; true when fully uncovered
  virtual void LoadEnd() = 0;          // remove the effect
};

namespace SceneChangeEffect {

// A full-screen overlay whose alpha goes 0 -> 1 -> 0.
class FadeInOut : public platform::ComponentOf<FadeInOut>, public ISceneLoadEvent {
 public:
  platform::Image* image = nullptr;
  float speed = 0.001f;  // alpha per frame, not scaled by frame time
  platform::Color color = platform::Color::Black();

  void LoadFirst() override;
  void LoadStart() override;
  bool LoadEffectOut() override;
  bool LoadEffectIdle() override;
  bool LoadEffectIn() override;
  void LoadEnd() override;
  void Remap(const platform::CopyContext& ctx) override;

 private:
  void Apply();
};

}  // namespace SceneChangeEffect

// A background load that holds back showing the screen until allowed.
struct AsyncOperation {
  std::string sceneName;
  int sceneBuildIndex = -1;
  float progress = 0.0f;  // 0.9 once ready and waiting for allowSceneActivation
  bool allowSceneActivation = false;
  bool isDone = false;
};

// Runs one change at a time, on a persistent holder node named "SceneLoaderThread".
class SceneLoaderThread : public platform::ComponentOf<SceneLoaderThread> {
 public:
  enum class Kind { Change, ChangeAsync, First };

  int sceneBuildIndex = -1;
  std::string sceneName;  // wins over the index when not empty
  ISceneLoadEvent* iSceneLoadEvent = nullptr;
  platform::RoutineHandle update;
  int mode = 0;
  std::unique_ptr<AsyncOperation> asyncOperation;
  bool IsActive = false;

  SceneLoaderThread() = default;
  SceneLoaderThread(const SceneLoaderThread& o) : ComponentOf<SceneLoaderThread>(o) {}

  void Begin(Kind kind, std::string name, int index, ISceneLoadEvent* ev);
  void OnDestroy() override;

 private:
  platform::Routine Steps();
  bool Step();  // one step of the current kind; true when the change has ended
  void LoadTarget();
  void End();

  Kind kind_ = Kind::Change;
  platform::NodeRef effectNode_;  // the effect's node, so a destroyed effect is never called
  platform::RoutineScope scope_;
};

class SceneLoader {
 public:
  static inline SceneLoaderThread* sceneLoaderThread = nullptr;
  static bool IsActive();

  static void ChangeScene(std::string_view sceneName, ISceneLoadEvent* ev = nullptr);
  static void ChangeScene(int sceneBuildIndex, ISceneLoadEvent* ev = nullptr);
  static void ChangeSceneAsync(std::string_view sceneName, ISceneLoadEvent* ev = nullptr);
  static void ChangeSceneAsync(int sceneBuildIndex, ISceneLoadEvent* ev = nullptr);
  static void FirstScene(std::string_view sceneName, ISceneLoadEvent* ev = nullptr);
  static void FirstScene(int sceneBuildIndex, ISceneLoadEvent* ev = nullptr);

 private:
  static inline platform::NodeRef holder_;  // the persistent "SceneLoaderThread" node
  static SceneLoaderThread& Thread();
  static void Start(SceneLoaderThread::Kind kind, std::string name, int index, ISceneLoadEvent* ev);
};

class SceneChange {
 public:
  static constexpr const char* FadeTemplate = "SceneChangeEffect/FadeInOut";

  static void FadeInOut(std::string_view sceneName);
  static void FadeInOut(int sceneBuildIndex);
  static void FadeInOutAsync(std::string_view sceneName);
  static void FadeInOutAsync(int sceneBuildIndex);
  static void FadeIn(std::string_view sceneName);
  static void FadeIn(int sceneBuildIndex);
  static void FadeInAsync(std::string_view sceneName);
  static void FadeInAsync(int sceneBuildIndex);
  // A hidden fade overlay from the built-in template; null (logged) when the template is missing.
  static SceneChangeEffect::FadeInOut* CreateSceneChangeFadeInOut();
  // Registers the overlay template (start-up; RegisterScreens does it).
  static void RegisterFadeTemplate();
};

// For buttons whose target screen is set in the layout.
class SceneChangeButton : public platform::ComponentOf<SceneChangeButton> {
 public:
  std::string sceneName;
  void LoadScene(std::string_view scenename) { SceneChange::FadeInOut(scenename); }
};
