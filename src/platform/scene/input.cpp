/*
 * Turns queued input events into a per-frame snapshot that game code polls. The Queue calls only
 * append; BeginFrame must run before a frame's readers, as it clears the one-frame edges and
 * replays events until one would hide a press or release from that frame. Whatever is left waits
 * in the queue or the deferred list for the next BeginFrame. The state is process-wide and has no
 * lock, so queueing and reading belong on one thread.
 */
#include <algorithm>
#include <array>
#include <deque>

#include "platform/input.h"

namespace platform {

namespace {

constexpr int KeyCount = 64;

struct State {
  std::deque<InputEvent> queue;
  std::vector<InputEvent> deferred;  // key-ups queued by QueueKey land the frame after
  // button is the held state; the other two are edges that BeginFrame clears, so each lasts one
  // frame. The key arrays follow the same scheme.
  bool button = false, buttonDown = false, buttonUp = false;
  Vec2 mouse{0};
  Vec2 mouseDelta{0};
  float wheel = 0;
  std::vector<Touch> touches;
  std::array<bool, KeyCount> key{}, keyDown{}, keyUp{};
  // typed is emptied each frame, while composition stays until it is replaced, text is committed
  // or text input is switched off.
  std::string typed, composition;
  bool overUI = false;
  bool textInput = false;
  Vec4 textRect{0};
  bool quit = false;
  std::function<bool()> quitGuard;
};

State& S() {
  static State s;
  return s;
}

// Kept outside State, so Reset leaves it as it was.
bool multiTouch = true;

// Values outside the table are clamped to its first or last slot, so indexing stays in bounds.
int K(Key k) { return std::clamp(static_cast<int>(k), 0, KeyCount - 1); }

}  // namespace

// The match is exact, so "Enter" with a capital gives Unknown.
Key KeyFromName(std::string_view n) {
  static const std::pair<std::string_view, Key> names[] = {
      {"escape", Key::Escape}, {"back", Key::Escape},   {"enter", Key::Enter},
      {"return", Key::Enter},  {"backspace", Key::Backspace}, {"tab", Key::Tab},
      {"space", Key::Space},   {"left", Key::Left},     {"right", Key::Right},
      {"up", Key::Up},         {"down", Key::Down},     {"delete", Key::Delete},
      {"home", Key::Home},     {"end", Key::End},       {"f1", Key::F1},
      {"f11", Key::F11},       {"ctrl", Key::Control},  {"control", Key::Control},
      {"shift", Key::Shift}};
  for (auto& [name, key] : names)
    if (name == n) return key;
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return LetterKey(n[0]);
  return Key::Unknown;
}

void Input::Queue(InputEvent e) { S().queue.push_back(std::move(e)); }
void Input::QueuePointerDown(Vec2 p) { Queue({InputEvent::Kind::PointerDown, 0, p, Key::Unknown, {}}); }
void Input::QueuePointerMove(Vec2 p) { Queue({InputEvent::Kind::PointerMove, 0, p, Key::Unknown, {}}); }
void Input::QueuePointerUp(Vec2 p) { Queue({InputEvent::Kind::PointerUp, 0, p, Key::Unknown, {}}); }
void Input::QueueKey(Key k) {
  Queue({InputEvent::Kind::KeyDown, 0, {}, k, {}});
  Queue({InputEvent::Kind::KeyUp, 0, {}, k, {}});
}
void Input::QueueText(std::string utf8) { Queue({InputEvent::Kind::Text, 0, {}, Key::Unknown, std::move(utf8)}); }

void Input::BeginFrame() {
  State& s = S();
  s.buttonDown = s.buttonUp = false;
  s.keyDown.fill(false);
  s.keyUp.fill(false);
  s.typed.clear();
  s.wheel = 0;
  // Saved before any event is applied, so mouseDelta covers the whole frame however many moves
  // arrive.
  const Vec2 before = s.mouse;
  // Finished touches leave; the others are stationary until an event says otherwise.
  std::erase_if(s.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (auto& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
  }
  // Events held back last frame come first.
  for (auto it = s.deferred.rbegin(); it != s.deferred.rend(); ++it) s.queue.push_front(*it);
  s.deferred.clear();
  std::vector<InputEvent> later;
  // A down and an up of the same button in one frame: the up waits a frame so both are seen.
  while (!s.queue.empty()) {
    InputEvent e = std::move(s.queue.front());
    s.queue.pop_front();
    switch (e.kind) {
      case InputEvent::Kind::PointerDown:
        // The press goes back to the front and the replay ends, so everything behind it, keys and
        // text included, also waits and the order holds. A break would leave only the switch,
        // hence the goto.
        if (s.buttonUp) { s.queue.push_front(e); goto done; }
        s.mouse = e.position;
        // A repeated down while the button is held moves the pointer but makes no new edge.
        if (!s.button) s.buttonDown = true;
        s.button = true;
        break;
      case InputEvent::Kind::PointerMove:
        // A move right after a press or a release waits a frame, so each is seen where it
        // happened: a window system reports the pointer entering the window at any time.
        if (s.buttonDown || s.buttonUp) { s.queue.push_front(e); goto done; }
        s.mouse = e.position;
        break;
      case InputEvent::Kind::PointerUp:
        // For a click queued as down then up, the first frame ends here with buttonDown set; the
        // next frame clears that edge, takes the up and sets buttonUp.
        if (s.buttonDown) { s.queue.push_front(e); goto done; }
        s.mouse = e.position;
        if (s.button) s.buttonUp = true;
        s.button = false;
        break;
      case InputEvent::Kind::TouchDown: {
        auto it = std::find_if(s.touches.begin(), s.touches.end(), [&](auto& t) { return t.fingerId == e.id; });
        // With multi-touch off, a second finger is ignored while the list holds a touch, and its
        // later moves and ups then match nothing.
        if (it == s.touches.end() && (multiTouch || s.touches.empty()))
          s.touches.push_back({e.id, e.position, {0, 0}, TouchPhase::Began});
        break;
      }
      case InputEvent::Kind::TouchMove:
        for (auto& t : s.touches)
          if (t.fingerId == e.id) {
            // Several moves in one frame add up: from 10 to 13 to 18 gives a delta of 8.
            t.deltaPosition += e.position - t.position;
            t.position = e.position;
            // Began outlasts a move in the same frame, so readers do not miss the start of the
            // touch.
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
          }
        break;
      case InputEvent::Kind::TouchUp:
        for (auto& t : s.touches)
          if (t.fingerId == e.id) {
            t.position = e.position;
            // The touch stays listed as Ended for this frame; the next BeginFrame erases it.
            t.phase = TouchPhase::Ended;
          }
        break;
      case InputEvent::Kind::KeyDown:
        // Key repeat while the key is held makes no second edge.
        if (!s.key[K(e.key)]) s.keyDown[K(e.key)] = true;
        s.key[K(e.key)] = true;
        break;
      case InputEvent::Kind::KeyUp:
        // Unlike a pointer release, this does not stop the replay: only the key-up is set aside,
        // and the next frame applies it first, once keyDown is cleared.
        if (s.keyDown[K(e.key)]) { later.push_back(e); break; }
        if (s.key[K(e.key)]) s.keyUp[K(e.key)] = true;
        s.key[K(e.key)] = false;
        break;
      case InputEvent::Kind::Text:
        s.typed += e.text;
        s.composition.clear();
        break;
      case InputEvent::Kind::Composition:
        s.composition = e.text;
        break;
      case InputEvent::Kind::Wheel:
        // The wheel amount travels in position.y.
        s.wheel += e.position.y;
        break;
    }
  }
done:
  s.deferred.insert(s.deferred.end(), later.begin(), later.end());
  s.mouseDelta = s.mouse - before;
}

// Also drops queued and deferred events, the quit flag and the quit guard.
void Input::Reset() {
  S() = State{};
}

bool Input::GetMouseButtonDown(int b) { return b == 0 && S().buttonDown; }
bool Input::GetMouseButton(int b) { return b == 0 && S().button; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && S().buttonUp; }
Vec2 Input::MousePosition() { return S().mouse; }
Vec2 Input::MouseDelta() { return S().mouseDelta; }
float Input::WheelDelta() { return S().wheel; }
int Input::TouchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int i) {
  const auto& t = S().touches;
  if (i < 0 || i >= static_cast<int>(t.size())) return {};
  return t[static_cast<size_t>(i)];
}
// The reference is to live state, whose contents the next BeginFrame changes; copy the list to
// keep it longer.
const std::vector<Touch>& Input::Touches() { return S().touches; }
void Input::SetMultiTouchEnabled(bool on) { multiTouch = on; }
bool Input::MultiTouchEnabled() { return multiTouch; }
bool Input::GetKeyDown(Key k) { return S().keyDown[K(k)]; }
bool Input::GetKey(Key k) { return S().key[K(k)]; }
bool Input::GetKeyUp(Key k) { return S().keyUp[K(k)]; }
// Consumes the press so later readers in this frame do not act on it too; GetKey still reports the
// key as held.
void Input::UseKeyDown(Key k) { S().keyDown[K(k)] = false; }
bool Input::AnyKeyDown() {
  for (bool b : S().keyDown)
    if (b) return true;
  return false;
}
const std::string& Input::TextTyped() { return S().typed; }
const std::string& Input::CompositionText() { return S().composition; }
bool Input::PointerOverUI() { return S().overUI; }
void Input::SetPointerOverUI(bool on) { S().overUI = on; }
void Input::SetTextInputActive(bool on, Vec4 rect) {
  S().textInput = on;
  S().textRect = rect;
  // Otherwise unfinished text would still be reported after input has ended.
  if (!on) S().composition.clear();
}
bool Input::TextInputActive() { return S().textInput; }
Vec4 Input::TextInputRect() { return S().textRect; }
bool Input::QuitRequested() { return S().quit; }
// A guard that returns false drops the request; Quit sets the flag without asking it.
void Input::RequestQuit() {
  if (S().quitGuard && !S().quitGuard()) return;
  S().quit = true;
}
void Input::SetQuitGuard(std::function<bool()> guard) { S().quitGuard = std::move(guard); }
void Input::Quit() { S().quit = true; }

}  // namespace platform
