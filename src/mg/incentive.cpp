#include "mg/incentive.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <tuple>

#include "mg/url.h"
#include "platform/charconv.h"
#include "platform/device.h"
#include "platform/links.h"
#include "platform/log.h"
#include "platform/service.h"
#include "platform/split.h"
#include "platform/store.h"

namespace MG {

namespace {

platform::KeyValueStore& Store() { return platform::Service<platform::KeyValueStore>::Get(); }

// The flag is separate from the list so that an empty list that did arrive differs from no list at
// all.
struct DefaultState {
  Incentive list;
  bool loaded = false;
};

// Created on first use. A reset assigns into the same object, so references from DefaultIncentive
// stay valid.
DefaultState& Default() {
  static DefaultState d;
  return d;
}

// Lower case without ordinary or ideographic (U+3000) spaces.
std::string Normalise(std::string_view s) {
  static constexpr std::string_view IdeographicSpace = "\xE3\x80\x80";
  std::string out;
  for (size_t i = 0; i < s.size();) {
    // substr shortens itself near the end of the text, so this comparison cannot read past it.
    // Bytes of other multi-byte characters are copied unchanged.
    if (s.substr(i, IdeographicSpace.size()) == IdeographicSpace) {
      i += IdeographicSpace.size();
      continue;
    }
    const char c = s[i++];
    if (c == ' ') continue;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

bool ReadNumber(std::string_view s, size_t& pos, size_t maxDigits, int& out) {
  size_t start = pos;
  while (pos < s.size() && pos - start < maxDigits && s[pos] >= '0' && s[pos] <= '9') ++pos;
  const std::optional<unsigned> value = platform::WholeNumber<unsigned>(s.substr(start, pos - start));
  if (!value) return false;
  out = static_cast<int>(*value);
  return true;
}

// Compares date-times field by field from the year down. The tuple holds references, so the
// date-time must outlive it.
auto Tie(const platform::LocalDateTime& t) { return std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second); }

// The month must be 1 to 12, since it indexes the table. 2024 and 2000 are leap years, 1900 is
// not.
int DaysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::string Incentive::Url() { return Url::Incentive("GetIncentiveList"); }

Incentive& Incentive::DefaultIncentive() { return Default().list; }
bool Incentive::HasDefaultIncentive() { return Default().loaded; }

void Incentive::ResetDefaultIncentive() { Default() = DefaultState{}; }

void Incentive::SetList(std::vector<IncentiveDto> list) {
  // The stable sort keeps the server's order among equal ids, and the controller relies on the
  // descending order when it takes the first passing offer.
  std::stable_sort(list.begin(), list.end(), [](const IncentiveDto& a, const IncentiveDto& b) { return a.id > b.id; });
  IncentiveDtoList = std::move(list);
}

void Incentive::SetDefaultIncentive(std::function<void()> success, std::function<void()> failure) {
  Json::JsonController<IncentiveJson>(
      Url(),
      [success = std::move(success)](const IncentiveJson& json) {
        // The list and flag are set before the success action runs, so that action can already
        // judge against the new offers.
        Default().list.SetList(json.incentiveList);
        Default().loaded = true;
        if (success) success();
      },
      [failure = std::move(failure)] {
        platform::Log("Incentive: the offer list did not arrive; the old one is kept");
        if (failure) failure();
      });
}

// Id 7 at spot 2 with "lastKey" gives "MG.Incentive.IncentiveDto.Judge.,id:7,spot:2.lastKey".
// Changing the format would orphan the counters already stored on devices.
std::string Incentive::GetKey(const IncentiveDto& dto, std::string_view name) {
  return std::string(_key) + ",id:" + std::to_string(dto.id) + ",spot:" + std::to_string(dto.spot) + "." +
         std::string(name);
}

// The first part containing the device's language decides. "Japanese,English" admits only those
// two, "!Japanese" admits all others, and "!Japanese,English" refuses French because a positive
// entry exists.
bool Incentive::LanguageCheck(std::string_view language, std::string_view systemLanguage) {
  if (language.empty()) return true;
  const std::string list = Normalise(language);
  const std::string name = Normalise(systemLanguage);
  int allowing = 0;
  for (const std::string_view part : platform::Split(list, ',')) {
    if (part.empty()) continue;
    const bool negated = part.front() == '!';
    if (part.find(name) != std::string_view::npos) return !negated;
    if (!negated) ++allowing;
  }
  return allowing == 0;
}

std::optional<platform::LocalDateTime> Incentive::ParseDateTime(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  platform::LocalDateTime t;
  size_t p = 0;
  // Consumes one character if it is among the allowed ones, otherwise leaves the position alone.
  auto sep = [&](std::string_view allowed) {
    if (p < s.size() && allowed.find(s[p]) != std::string_view::npos) {
      ++p;
      return true;
    }
    return false;
  };
  if (!ReadNumber(s, p, 4, t.year) || !sep("-/") || !ReadNumber(s, p, 2, t.month) || !sep("-/") ||
      !ReadNumber(s, p, 2, t.day)) {
    return std::nullopt;
  }
  if (p < s.size()) {
    if (!sep(" T") || !ReadNumber(s, p, 2, t.hour) || !sep(":") || !ReadNumber(s, p, 2, t.minute)) return std::nullopt;
    if (sep(":") && !ReadNumber(s, p, 2, t.second)) return std::nullopt;
    // Fractions of a second are of no interest here.
    if (sep(".")) {
      int ignored = 0;
      if (!ReadNumber(s, p, 9, ignored)) return std::nullopt;
    }
  }
  // Anything left over makes the whole text unreadable, for example a trailing "Z".
  if (p != s.size()) return std::nullopt;
  // The month is checked before DaysInMonth is called, which keeps its table index in range.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 ||
      t.minute > 59 || t.second > 59) {
    return std::nullopt;
  }
  return t;
}

bool Incentive::Judge(const IncentiveDto& dto) {
  if (!dto.active || !LanguageCheck(dto.language, platform::CurrentDevice().SystemLanguage())) return false;
  const platform::LocalDateTime now = platform::CurrentClock().Now();
  if (!dto.start.empty()) {
    auto start = ParseDateTime(dto.start);
    if (!start) {
      platform::Log("Incentive: offer {} has an unreadable start \"{}\"; not shown", dto.id, dto.start);
      return false;
    }
    // Both limits are inclusive: an offer still passes in the very second of its start or end.
    if (Tie(*start) > Tie(now)) return false;
  }
  if (!dto.end.empty()) {
    auto end = ParseDateTime(dto.end);
    if (!end) {
      platform::Log("Incentive: offer {} has an unreadable end \"{}\"; not shown", dto.id, dto.end);
      return false;
    }
    if (Tie(*end) < Tie(now)) return false;
  }
  platform::KeyValueStore& store = Store();
  const std::string firstViewKey = GetKey(dto, FirstViewKey);
  const int32_t firstView = store.GetInt(firstViewKey, 0);
  // With firstView 2, the first two judgements raise the counter to 1 and 2 and refuse; the third
  // goes on. Refusals above this point, such as a wrong date, do not count.
  if (firstView < dto.firstView) {
    store.SetInt(firstViewKey, firstView + 1);
    store.Flush();
    return false;
  }
  if (dto.last && store.GetInt(GetKey(dto, LastKey), 0) == 1) return false;
  if (dto.interval == 0) return true;
  const std::string intervalKey = GetKey(dto, IntervalKey);
  const int32_t c = store.GetInt(intervalKey, 0);
  // Interval -1 means a single showing; the stored -2 marks that it has happened.
  if (dto.interval == -1) {
    if (c == -2) return false;
    store.SetInt(intervalKey, -2);
    store.Flush();
    return true;
  }
  const int32_t m = store.GetInt(GetKey(dto, LastIntervalKey), 0);
  // The counters come from the store and may hold anything: the difference is taken in 64 bits,
  // one past the interval is due as well, and a count at its limit starts again instead of wrapping.
  const int64_t since = static_cast<int64_t>(c) - m;
  // With interval 3, the first judgement finds c 0 and shows, storing 1 in both counters. The next
  // three find differences 0, 1 and 2 and refuse, raising c to 4; the fifth finds 3 and shows
  // again.
  const bool due = c == 0 || c == std::numeric_limits<int32_t>::max() || since == dto.interval ||
                   (dto.interval > 0 && since > dto.interval);
  if (due) {
    store.SetInt(GetKey(dto, LastIntervalKey), 1);
    store.SetInt(intervalKey, 1);
    store.Flush();
    return true;
  }
  // Cannot overflow, because a count at the limit was treated as due above.
  store.SetInt(intervalKey, c + 1);
  store.Flush();
  return false;
}

// --- listeners and controller ------------------------------------------------------------------

void IncentiveEventBase::Last() {
  // The pointer is null until a controller has judged and called OnJudge.
  if (controller) controller->Last();
}

void IncentiveEventBase::Remap(const platform::CopyContext& ctx) { controller = ctx.Map(controller); }

void IncentiveController::OnShow() {
  if (_judgeOnShow) Judge();
}

void IncentiveController::AddListener(IncentiveEventBase* listener) {
  // The node reference is kept beside the raw pointer so that Judge can tell whether the listener
  // still exists before calling it.
  if (listener) _incentiveEventList.emplace_back(platform::NodeRef(listener->NodePtr()), listener);
}

bool IncentiveController::Judge() {
  Incentive& list = _incentive ? *_incentive : Incentive::DefaultIncentive();
  // With an empty list the earlier choice stays and no listener is called.
  if (list.IncentiveDtoList.empty()) return false;
  _incentiveDto.reset();
  const std::string language = platform::CurrentDevice().SystemLanguage();
  std::vector<const MG::IncentiveDto*> chosen;
  for (const MG::IncentiveDto& dto : list.IncentiveDtoList) {
    // Every eligible offer of the spot is judged, so each one's counters move on.
    if (dto.spot != _spot || !Incentive::LanguageCheck(dto.language, language)) continue;
    if (Incentive::Judge(dto)) chosen.push_back(&dto);
  }
  // The list runs from highest to lowest id, so the front is the highest. It is copied, so
  // replacing the list later does not affect the choice.
  if (!chosen.empty()) _incentiveDto = *chosen.front();
  const bool result = _incentiveDto.has_value();
  std::erase_if(_incentiveEventList, [](const auto& l) { return !l.first || !l.second; });
  // A listener may drop the controller's screen; walk a copy.
  auto listeners = _incentiveEventList;
  for (auto& [node, listener] : listeners) {
    // Checked again for each listener, since an earlier one may have removed this node.
    if (node) listener->OnJudge(result, *this);
  }
  return result;
}

void IncentiveController::Last() {
  if (!_incentiveDto) return;
  // The static Judge reads this flag only for offers whose "last" is set; others keep appearing
  // after acceptance.
  Store().SetInt(Incentive::GetKey(*_incentiveDto, Incentive::LastKey), 1);
  Store().Flush();
}

void IncentiveController::OpenUrl() {
  if (!_incentiveDto || _incentiveDto->url.empty()) return;
  platform::CurrentLinkHandler().OpenLink(_incentiveDto->url);
}

}  // namespace MG
