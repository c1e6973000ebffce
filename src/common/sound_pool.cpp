/*
 * Synthesizes the game's sounds from sine partials and filtered noise, with no audio files. A clip
 * function adds notes and noise to a stereo Canvas, and Finish scales the sum to a chosen peak and
 * turns it into 16-bit samples, so amplitudes inside a clip matter only relative to each other.
 * Looping clips use a wrapping canvas, where a tail that runs past the end continues at the start.
 * Synthesize renders the effects and the title music up front; FindBgm renders other music when it
 * is first asked for and keeps it.
 */
#include "common/sound_pool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Everything here is soft on purpose: short envelopes, few partials, low peaks. The game is for
// newcomers and plays for a long time; nothing should sound harsh or tiring.

namespace {

constexpr double Pi = 3.14159265358979323846;

// Equal temperament around note 69 at 440 Hz: twelve steps double the pitch, so 81 gives 880 Hz
// and 60 about 261.6 Hz.
double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// One sine of a note; ratio multiplies the note's frequency, and values that are not whole numbers
// sound struck rather than sung.
struct Partial {
  double ratio;
  double amp;
  double decayScale;  // this partial's decay time relative to the note's
};

struct Voice {
  std::vector<Partial> partials;
  double attack;   // seconds
  double decay;    // time constant of the exponential fall, seconds
  double release;  // fade at the end of the note, seconds
  double detuneCents = 0.0;  // a second, slightly detuned copy for width (pads)
};

// Higher partials die sooner, so notes start bright and turn mellow: the second one here decays in
// 0.9 * 0.45 = 0.405 seconds.
const Voice ElectricPiano{{{1, 1.0, 1.0}, {2, 0.30, 0.45}, {3, 0.10, 0.3}, {4, 0.04, 0.2}}, 0.006, 0.9, 0.08};
const Voice Bell{{{1, 1.0, 1.0}, {2.0, 0.35, 0.6}, {3.0, 0.12, 0.4}, {4.2, 0.06, 0.25}}, 0.003, 0.5, 0.05};
const Voice Flute{{{1, 1.0, 1.0}, {2, 0.12, 0.8}, {3, 0.04, 0.6}}, 0.03, 1.6, 0.12};
const Voice Pad{{{1, 1.0, 1.0}, {2, 0.22, 1.0}, {3, 0.07, 1.0}}, 0.45, 6.0, 0.5, 6.0};
const Voice Bass{{{1, 1.0, 1.0}, {2, 0.25, 0.5}}, 0.01, 0.9, 0.1};

// A stereo mixing buffer of fixed length. With wrap set it acts as a ring and needs at least one
// frame, because Add takes the frame modulo the length; without wrap, samples past the end are
// dropped.
class Canvas {
 public:
  Canvas(int rate, double seconds, bool wrap)
      : rate_(rate), wrap_(wrap), left_(static_cast<size_t>(seconds * rate)), right_(left_.size()) {}

  int Rate() const { return rate_; }
  size_t Frames() const { return left_.size(); }

  void Add(size_t frame, float v, float pan) {
    if (wrap_) frame %= left_.size();
    if (frame >= left_.size()) return;
    // Constant-power pan, -1 left .. +1 right.
    if (pan != lastPan_) {
      lastPan_ = pan;
      // Pan 0 gives an angle of pi/4 and about 0.707 on both sides; -1 gives 1 and 0. The squares
      // always sum to 1, so loudness does not change with position. The gains are kept because a
      // note uses one pan for all its samples.
      const double a = (pan + 1.0) * Pi / 4.0;
      panL_ = static_cast<float>(std::cos(a));
      panR_ = static_cast<float>(std::sin(a));
    }
    left_[frame] += v * panL_;
    right_[frame] += v * panR_;
  }

  void Note(double start, double freq, double length, double amp, const Voice& voice, float pan = 0.0f) {
    const size_t first = static_cast<size_t>(start * rate_);
    const size_t count = static_cast<size_t>(length * rate_);
    // The partials are summed here first, so the attack and release are applied once to the whole
    // note.
    std::vector<float> out(count, 0.0f);
    const double detune = std::pow(2.0, voice.detuneCents / 1200.0);
    // Each partial is a rotating phasor with a per-sample decay factor: no sin or exp per sample.
    auto addPartial = [&](double f, double a, double decay, double phase) {
      // A partial at or above half the sample rate would fold back as a false lower tone.
      if (f * 2 >= rate_) return;  // above what the rate can carry
      const double w = 2 * Pi * f / rate_;
      const double cw = std::cos(w), sw = std::sin(w);
      // Multiplied in once per sample, this brings the level down to 1/e, about 0.37, after decay
      // seconds.
      const double fall = std::exp(-1.0 / (decay * rate_));
      double re = std::cos(phase), im = std::sin(phase), level = a;
      for (size_t i = 0; i < count; ++i) {
        out[i] += static_cast<float>(level * im);
        // Rotates the point (re, im) by w. The new real part is held in nre because the next line
        // still needs the old one.
        const double nre = re * cw - im * sw;
        im = re * sw + im * cw;
        re = nre;
        level *= fall;
      }
    };
    for (const Partial& p : voice.partials) {
      const double decay = voice.decay * p.decayScale;
      if (voice.detuneCents != 0.0) {
        addPartial(freq * p.ratio, 0.5 * p.amp, decay, 0.0);
        // Half the amplitude goes to each copy. At 6 cents a 440 Hz partial gets a partner near
        // 441.5 Hz, and the two beat slowly, about 1.5 times a second. The second copy starts at
        // another phase so the pair does not begin in step.
        addPartial(freq * p.ratio * detune, 0.5 * p.amp, decay, 1.0);
      } else {
        addPartial(freq * p.ratio, p.amp, decay, 0.0);
      }
    }
    for (size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / rate_;
      // A linear rise from zero hides the start of the wave, which would click. The exponential
      // fall is already in out.
      double env = t < voice.attack ? t / voice.attack : 1.0;
      const double left = length - t;
      // Brings the note to zero at its end: with a length of 0.10 and a release of 0.03 the fade
      // begins at 0.07 seconds.
      if (left < voice.release) env *= std::max(0.0, left / voice.release);
      Add(first + i, static_cast<float>(amp * env * out[i]), pan);
    }
  }

  // Low-passed noise with a fast decay: the wooden or plastic part of a piece touching the board.
  void Knock(double start, double length, double amp, double cutoffHz, double decay, uint32_t seed) {
    const size_t first = static_cast<size_t>(start * rate_);
    const size_t count = static_cast<size_t>(length * rate_);
    // Coefficient of a one-pole low-pass filter: 2500 Hz at a rate of 44100 gives about 0.30, so y
    // moves 30 percent of the way to each new noise value.
    const double k = 1.0 - std::exp(-2 * Pi * cutoffHz / rate_);
    double y = 0.0;
    for (size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / rate_;
      // Noise advances this call's own copy of seed, so the same seed gives the same knock on each
      // run. A seed of zero would stay zero and give no noise.
      y += k * (Noise(seed) - y);
      Add(first + i, static_cast<float>(amp * y * std::exp(-t / decay)), 0.0f);
    }
  }

  // Seamless soft noise for the whole canvas (a piece sliding over the board).
  void SlideNoise(double amp, double cutoffHz, double wobbleHz, uint32_t seed) {
    const size_t n = left_.size();
    // The noise is stored because both passes must filter the same samples.
    std::vector<double> noise(n);
    for (double& v : noise) v = Noise(seed);
    const double k = 1.0 - std::exp(-2 * Pi * cutoffHz / rate_);
    // Two passes of the filter around the ring: the second starts where the first ended, so the
    // loop point has no click.
    double y = 0.0, y2 = 0.0;
    std::vector<double> out(n);
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = 0; i < n; ++i) {
        y += k * (noise[i] - y);
        // A second filter stage after the first takes more of the hiss away.
        y2 += k * (y - y2);
        out[i] = y2;
      }
    }
    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / rate_;
      // Volume swings between 0.6 and 1.0. For a clean loop, wobbleHz times the canvas length must
      // be a whole number.
      const double wobble = 0.8 + 0.2 * std::sin(2 * Pi * wobbleHz * t);
      Add(i, static_cast<float>(amp * out[i] * wobble), 0.0f);
    }
  }

  platform::AudioClip Finish(const std::string& name, double peak) const {
    float max = 0.0f;
    for (size_t i = 0; i < left_.size(); ++i) max = std::max({max, std::fabs(left_[i]), std::fabs(right_[i])});
    // One gain for both channels keeps the stereo balance. A silent canvas gets gain 0 instead of
    // a division by zero.
    const double gain = max > 0.0f ? peak / max : 0.0;
    platform::AudioClip clip;
    clip.name = name;
    clip.sampleRate = rate_;
    clip.samples.resize(left_.size() * 2);
    for (size_t i = 0; i < left_.size(); ++i) {
      // Samples are interleaved, left then right, so the clip holds two per frame.
      clip.samples[2 * i] = ToPcm(left_[i] * gain);
      clip.samples[2 * i + 1] = ToPcm(right_[i] * gain);
    }
    return clip;
  }

 private:
  static int16_t ToPcm(double v) {
    v = std::clamp(v, -1.0, 1.0);
    return static_cast<int16_t>(std::lround(v * 32767.0));
  }
  // A xorshift generator; the 32-bit state is scaled to the range -1 to 1.
  static double Noise(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }

  int rate_;
  bool wrap_;
  std::vector<float> left_, right_;
  // The starting gains below belong to this pan of 0; Add recomputes them only when the pan
  // changes, so the three must agree.
  float lastPan_ = 0.0f;
  float panL_ = static_cast<float>(std::sqrt(0.5));
  float panR_ = static_cast<float>(std::sqrt(0.5));
};

AudioClipPtr Share(platform::AudioClip clip) { return std::make_shared<const platform::AudioClip>(std::move(clip)); }

// --- effects ---

AudioClipPtr Button(int rate) {
  Canvas c(rate, 0.14, false);
  c.Note(0.0, Midi(84), 0.14, 1.0, {{{1, 1.0, 1.0}, {2, 0.2, 0.5}}, 0.002, 0.035, 0.03});
  return Share(c.Finish("button2", 0.30));
}

AudioClipPtr Cancel(int rate) {
  Canvas c(rate, 0.22, false);
  const Voice v{{{1, 1.0, 1.0}, {2, 0.15, 0.5}}, 0.002, 0.05, 0.03};
  c.Note(0.0, Midi(79), 0.10, 1.0, v);
  // The lower note enters at 0.065 seconds, before the first has ended, and is over at 0.215,
  // inside the 0.22 second canvas.
  c.Note(0.065, Midi(74), 0.15, 0.9, v);
  return Share(c.Finish("cancel2", 0.27));
}

AudioClipPtr Result(int rate) {
  Canvas c(rate, 2.2, false);
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    c.Note(0.13 * i, Midi(notes[i]), i == 3 ? 2.0 : 1.2, 0.8, Bell, -0.3f + 0.2f * i);
  }
  // The soft chord enters with the fourth bell note, at 3 * 0.13 = 0.39 seconds.
  for (int n : {60, 64, 67}) c.Note(0.39, Midi(n), 1.8, 0.25, Pad);
  return Share(c.Finish("result2", 0.40));
}

AudioClipPtr PieceMove(int rate) {
  Canvas c(rate, 0.6, true);
  // The wobble runs at 2 / 0.6, about 3.33 Hz, which makes two full swings in 0.6 seconds and
  // meets itself at the loop point.
  c.SlideNoise(1.0, 900.0, 1.0 / 0.6 * 2, 0x5EED1234u);
  return Share(c.Finish("piece_move1", 0.10));
}

AudioClipPtr Put(int rate) {
  Canvas c(rate, 0.22, false);
  // The uneven ratios 2.32 and 4.1 put overtones near 394 and 697 Hz, which gives a thud instead
  // of a clear pitch.
  c.Note(0.0, 170.0, 0.22, 1.0, {{{1, 1.0, 1.0}, {2.32, 0.35, 0.4}, {4.1, 0.12, 0.25}}, 0.001, 0.045, 0.04});
  c.Knock(0.0, 0.05, 0.6, 2500.0, 0.006, 0xBADC0DEu);
  return Share(c.Finish("put2", 0.42));
}

AudioClipPtr Plastic(int rate) {
  Canvas c(rate, 0.12, false);
  c.Note(0.0, 950.0, 0.12, 1.0, {{{1, 1.0, 1.0}, {2.6, 0.45, 0.5}}, 0.0008, 0.014, 0.02});
  c.Knock(0.0, 0.02, 0.5, 5000.0, 0.003, 0xC1A551Cu);
  return Share(c.Finish("chess_piece_plastic_3", 0.38));
}

AudioClipPtr Promotion(int rate) {
  Canvas c(rate, 1.4, false);
  const int notes[] = {79, 83, 86, 91, 95};
  // The notes climb a G major chord while moving from left (-0.4) to right (+0.4).
  for (int i = 0; i < 5; ++i) c.Note(0.07 * i, Midi(notes[i]), 1.0, 0.7, Bell, -0.4f + 0.2f * i);
  c.Note(0.35, Midi(91), 1.0, 0.25, Pad, 0.0f);
  return Share(c.Finish("promotion3", 0.36));
}

// --- music: short loops, rendered on a ring so that note tails carry over the loop point ---

AudioClipPtr TitleMusic(int rate) {
  // C - Am - F - G at an unhurried 84 beats a minute, broken chords under a simple tune.
  const double beat = 60.0 / 84.0;
  // Four bars of four beats, about 11.4 seconds. Note times have to be in beats of this length for
  // the loop to stay in rhythm.
  Canvas c(rate, 16 * beat, true);
  struct Chord {
    int bass;
    int tones[3];
  };
  const Chord chords[4] = {{48, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {55, 59, 62}}};
  const int pattern[8] = {0, 2, 1, 2, 0, 2, 1, 2};
  for (int bar = 0; bar < 4; ++bar) {
    const double t0 = bar * 4 * beat;
    c.Note(t0, Midi(chords[bar].bass), 3.6 * beat, 0.32, Bass, -0.1f);
    c.Note(t0 + 2 * beat, Midi(chords[bar].bass + 12), 1.8 * beat, 0.14, Bass, -0.1f);
    for (int e = 0; e < 8; ++e) {
      // Halfway through the bar the chord's lowest tone is played an octave up: 60 becomes 72 in
      // the first bar.
      int n = chords[bar].tones[pattern[e]] + (e == 4 ? 12 : 0);
      // Notes start half a beat apart and last 1.6 beats, so they overlap. The last one starts at
      // beat 15.5 and rings 1.1 beats into the next round of the loop.
      c.Note(t0 + e * beat / 2, Midi(n), 1.6 * beat, e % 4 == 0 ? 0.17 : 0.12, ElectricPiano, 0.25f);
    }
  }
  struct M {
    double at, len;
    int note;
  };
  const M tune[] = {{0, 1, 76}, {1, 1, 79}, {2, 2, 76},  {4, 1, 72},  {5, 1, 76},  {6, 2, 69},
                    {8, 1, 69}, {9, 1, 72}, {10, 1, 77}, {11, 1, 76}, {12, 2, 74}, {14, 2, 67}};
  // The extra half beat lets a tune note fade under the one that follows.
  for (const M& m : tune) c.Note(m.at * beat, Midi(m.note), (m.len + 0.5) * beat, 0.26, Flute, -0.2f);
  return Share(c.Finish(BgmTitle, 0.26));
}

AudioClipPtr GameMusic(int rate) {
  // Slow seventh chords on a pad with a few quiet notes: there while thinking, never in the way.
  const double beat = 60.0 / 66.0;
  Canvas c(rate, 16 * beat, true);
  struct Chord {
    int bass;
    int tones[3];
  };
  const Chord chords[4] = {{41, {57, 60, 64}}, {40, {55, 59, 62}}, {38, {53, 57, 60}}, {36, {52, 55, 59}}};
  for (int bar = 0; bar < 4; ++bar) {
    const double t0 = bar * 4 * beat;
    c.Note(t0, Midi(chords[bar].bass), 4.2 * beat, 0.22, Bass, 0.0f);
    // A chord lasts 4.3 beats in a 4-beat bar, so it fades out while the next one swells; the last
    // chord does this across the loop point.
    for (int i = 0; i < 3; ++i) c.Note(t0, Midi(chords[bar].tones[i]), 4.3 * beat, 0.09, Pad, -0.3f + 0.3f * i);
  }
  struct M {
    double at, len;
    int note;
  };
  const M tune[] = {{0, 2, 72}, {2, 2, 69}, {4, 2, 71}, {6, 2, 67}, {8, 1, 69}, {9, 1, 65}, {10, 2, 69}, {12, 4, 67}};
  for (const M& m : tune) c.Note(m.at * beat, Midi(m.note), (m.len + 0.6) * beat, 0.16, ElectricPiano, 0.2f);
  return Share(c.Finish(BgmGame, 0.22));
}

AudioClipPtr FindIn(const std::vector<AudioClipPtr>& list, std::string_view name) {
  for (const auto& c : list) {
    if (c && c->name == name) return c;
  }
  return nullptr;
}

struct Music {
  const char* name;
  AudioClipPtr (*make)(int rate);
};
// Music that FindBgm can make on demand; a new piece needs an entry here to be found by name.
const Music Loops[] = {{BgmTitle, TitleMusic}, {BgmGame, GameMusic}};

}  // namespace

SoundPool SoundPool::Synthesize(int sampleRate) {
  // The renderers divide by the rate, so one that is not positive is replaced before use.
  if (sampleRate <= 0) sampleRate = 44100;
  SoundPool pool;
  pool.sampleRate = sampleRate;
  pool._bgm = {TitleMusic(sampleRate)};
  pool._se = {Button(sampleRate),  Cancel(sampleRate),  Result(sampleRate),   PieceMove(sampleRate),
              Put(sampleRate),     Plastic(sampleRate), Promotion(sampleRate)};
  return pool;
}

bool SoundPool::HasMade(std::string_view name) const { return FindIn(_bgm, name) != nullptr; }

// Returns a piece already made, or renders it in this call and keeps it, so the first request for
// a piece takes longer than later ones. HasMade tells beforehand which it will be. An unknown name
// gives null.
AudioClipPtr SoundPool::FindBgm(std::string_view name) {
  if (AudioClipPtr made = FindIn(_bgm, name)) return made;
  for (const Music& m : Loops) {
    if (name != m.name) continue;
    AudioClipPtr clip = m.make(sampleRate);
    _bgm.push_back(clip);
    return clip;
  }
  return nullptr;
}

AudioClipPtr SoundPool::FindSe(std::string_view name) const { return FindIn(_se, name); }
