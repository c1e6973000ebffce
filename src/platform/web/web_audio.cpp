/*
 * Plays the game's sounds through the browser's Web Audio. C++ sources hold the clip, loop, volume
 * and mute state and pass it by number to JavaScript, which keeps matching tables of clips and
 * sources. A play sends the clip's samples if the page lacks them, then starts a node. Until a
 * user gesture creates the audio context nothing sounds, and only loops still playing then are
 * started late.
 */
#include "platform/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <unordered_map>

#include "platform/routine.h"

namespace platform {
namespace {

EM_JS(void, tavelon_audio_setup, (), {
  if (Module.tavelonAudio) return;
  var A = Module.tavelonAudio = {ctx: null, clips: {}, sources: {}};
  A.buffer = function(clip) {
    // Built at the first start rather than when the samples arrive, because a clip may be sent
    // before there is a context to create buffers with.
    if (!clip.buffer) {
      var b = A.ctx.createBuffer(2, clip.left.length, clip.rate);
      b.copyToChannel(clip.left, 0);
      b.copyToChannel(clip.right, 1);
      clip.buffer = b;
    }
    return clip.buffer;
  };
  A.start = function(s) {
    // Without a context the request stays recorded in s, where wake finds it if it loops; a
    // one-shot is not made up for later.
    if (!A.ctx || !A.clips[s.clip]) return;
    A.halt(s);
    // A buffer source node can be started only once, so each play makes a new one.
    var node = A.ctx.createBufferSource();
    node.buffer = A.buffer(A.clips[s.clip]);
    node.loop = s.loop;
    var gain = A.ctx.createGain();
    gain.gain.value = s.gain;
    node.connect(gain);
    gain.connect(A.ctx.destination);
    // The ended event of a halted node arrives later, when s.node may already be its successor;
    // the comparison keeps that one from being cleared.
    node.onended = function() { if (s.node === node) s.node = null; };
    node.start();
    s.node = node;
    s.gainNode = gain;
  };
  A.halt = function(s) {
    if (s.node) {
      try { s.node.stop(); } catch (e) {}
      s.node.disconnect();
      s.node = null;
    }
  };
  // Only inside a gesture that the browser counts as one (a finger lifted, a click, a key): a
  // context made or resumed before that stays suspended, and the browser warns about it. A
  // finger going down is no such gesture.
  var wake = function() {
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    if (A.ctx && A.ctx.state === 'running') return;
    if (!A.ctx) {
      var Ctx = window.AudioContext || window.webkitAudioContext;
      if (!Ctx) return;
      try { A.ctx = new Ctx(); } catch (e) { console.warn('audio: ' + e); return; }
      // Loops asked for before now (the music) start with the context.
      for (var id in A.sources) {
        var s = A.sources[id];
        if (s.playing && s.loop) A.start(s);
      }
    }
    if (A.ctx.state !== 'running') A.ctx.resume().catch(function() {});
  };
  ['touchend', 'pointerup', 'mousedown', 'click', 'keydown'].forEach(function(type) {
    window.addEventListener(type, wake, {capture: true, passive: true});
  });
});

// Copies interleaved 16-bit stereo out of the wasm heap, so the page does not depend on the
// caller's memory afterwards. The byte address is halved to index HEAP16: frame 3 is read at base
// + 6 and base + 7, and a sample of 16384 becomes 0.5.
EM_JS(void, tavelon_audio_clip, (int id, const short* samples, int frames, int rate), {
  var A = Module.tavelonAudio;
  var left = new Float32Array(frames), right = new Float32Array(frames);
  var base = samples >> 1;
  for (var i = 0; i < frames; ++i) {
    left[i] = HEAP16[base + 2 * i] / 32768;
    right[i] = HEAP16[base + 2 * i + 1] / 32768;
  }
  A.clips[id] = {left: left, right: right, rate: rate, buffer: null};
});

EM_JS(void, tavelon_audio_play, (int source, int clip, int loop, double gain), {
  var A = Module.tavelonAudio;
  var s = A.sources[source] || (A.sources[source] = {});
  s.clip = clip;
  s.loop = !!loop;
  s.gain = gain;
  s.playing = true;
  A.start(s);
});

EM_JS(void, tavelon_audio_stop, (int source), {
  var A = Module.tavelonAudio;
  var s = A.sources[source];
  if (!s) return;
  s.playing = false;
  A.halt(s);
});

EM_JS(void, tavelon_audio_set, (int source, int loop, double gain), {
  var A = Module.tavelonAudio;
  var s = A.sources[source];
  if (!s) return;
  s.loop = !!loop;
  s.gain = gain;
  if (s.node) s.node.loop = s.loop;
  if (s.gainNode) s.gainNode.gain.value = gain;
});

EM_JS(void, tavelon_audio_forget, (int source), {
  var A = Module.tavelonAudio;
  var s = A.sources[source];
  if (s) A.halt(s);
  delete A.sources[source];
});

class WebAudio;

class WebSource final : public AudioSource {
 public:
  WebSource(WebAudio& audio, int id) : audio_(audio), id_(id) {}
  ~WebSource() override { tavelon_audio_forget(id_); }

  void SetClip(std::shared_ptr<const AudioClip> clip) override {
    Stop();
    clip_ = std::move(clip);
  }
  const std::shared_ptr<const AudioClip>& Clip() const override { return clip_; }
  void Play() override;
  void Stop() override {
    if (playing_) tavelon_audio_stop(id_);
    playing_ = false;
  }
  // As the headless player counts it: the browser's clock is not the frame loop's.
  bool IsPlaying() const override {
    if (!playing_ || !clip_) return false;
    // A 2-second clip started at 10.0 counts as playing until 12.0. If it loops and the loop is
    // turned off at 15.0, this turns false at once, while the page's node runs on to the end of
    // its pass.
    return loop_ || FrameLoop::Main().Time() - start_ < clip_->Seconds();
  }
  void SetLoop(bool loop) override {
    loop_ = loop;
    Push();
  }
  bool Loop() const override { return loop_; }
  void SetVolume(float v) override {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    Push();
  }
  float Volume() const override { return volume_; }
  void SetMute(bool m) override {
    mute_ = m;
    Push();
  }
  bool Mute() const override { return mute_; }

 private:
  double Gain() const { return mute_ ? 0.0 : volume_; }
  // Before the first Play the page has no such source and ignores this; Play sends loop and gain
  // again.
  void Push() { tavelon_audio_set(id_, loop_ ? 1 : 0, Gain()); }

  WebAudio& audio_;
  int id_;
  std::shared_ptr<const AudioClip> clip_;
  bool playing_ = false, loop_ = false, mute_ = false;
  float volume_ = 1.0f;
  double start_ = 0.0;
};

class WebAudio final : public Audio {
 public:
  WebAudio() { tavelon_audio_setup(); }
  std::unique_ptr<AudioSource> CreateSource() override { return std::make_unique<WebSource>(*this, nextSource_++); }
  std::string DriverName() const override { return "webaudio"; }
  int SampleRate() const override { return 44100; }

  // The clip's samples go to the page once; later plays name it by number.
  int ClipId(const std::shared_ptr<const AudioClip>& clip) {
    auto it = clips_.find(clip.get());
    // The key is a bare address, which a new clip can reuse once the old one is freed. The expired
    // owner reveals that, and the new samples go out under a fresh number.
    if (it != clips_.end() && !it->second.owner.expired()) return it->second.id;
    const int id = nextClip_++;
    tavelon_audio_clip(id, clip->samples.data(), static_cast<int>(clip->Frames()), clip->sampleRate);
    clips_[clip.get()] = {id, clip};
    return id;
  }

 private:
  struct Sent {
    int id;
    std::weak_ptr<const AudioClip> owner;
  };
  std::unordered_map<const AudioClip*, Sent> clips_;
  int nextSource_ = 1, nextClip_ = 1;
};

void WebSource::Play() {
  // An empty clip must stop here, since Web Audio refuses to create a buffer of zero frames.
  if (!clip_ || clip_->Frames() == 0) return;
  playing_ = true;
  start_ = FrameLoop::Main().Time();
  // ClipId runs as an argument, so the samples reach the page before the play that looks them up.
  tavelon_audio_play(id_, audio_.ClipId(clip_), loop_ ? 1 : 0, Gain());
}

}  // namespace

std::unique_ptr<Audio> MakeWebAudio() { return std::make_unique<WebAudio>(); }

}  // namespace platform
