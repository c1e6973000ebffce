#pragma once
// Promotional offers placed by the game server at numbered spots of the screens. The list is
// fetched once; each offer's own rules (dates, language, views before the first showing, interval,
// stop after acceptance) decide with counters kept in the key-value store whether a spot shows it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mg/json/json_controller.h"
#include "mg/json/records.h"
#include "platform/clock.h"
#include "platform/scene/node.h"

namespace MG {

class Incentive {
 public:
  static constexpr std::string_view _key = "MG.Incentive.IncentiveDto.Judge.";
  static constexpr std::string_view FirstViewKey = "firstViewKey";
  static constexpr std::string_view LastKey = "lastKey";
  static constexpr std::string_view IntervalKey = "intervalKey";
  static constexpr std::string_view LastIntervalKey = "lastIntervalKey";

  // The offers, highest id first.
  std::vector<IncentiveDto> IncentiveDtoList;

  static std::string Url();

  // The list fetched for the app.
  static Incentive& DefaultIncentive();
  // True once a list has arrived in this run.
  static bool HasDefaultIncentive();
  // Fetches the list and makes it the default one; a failed or strange reply keeps the old list.
  static void SetDefaultIncentive(std::function<void()> success, std::function<void()> failure);
  // Forgets the fetched list (tests).
  static void ResetDefaultIncentive();

  // Takes the reply's offers, sorted by id from highest to lowest.
  void SetList(std::vector<IncentiveDto> list);

  static std::string GetKey(const IncentiveDto& dto, std::string_view name);
  // Whether the offer's language list lets it show on a device of `systemLanguage` (English name).
  static bool LanguageCheck(std::string_view language, std::string_view systemLanguage);
  // The offer's rules, in order; advances its stored counters.
  static bool Judge(const IncentiveDto& dto);
  // A server date-time ("2024-03-01 09:00:00", also with "/" or "T", seconds or time optional).
  static std::optional<platform::LocalDateTime> ParseDateTime(std::string_view text);
};

class IncentiveController;

class IIncentiveEvent {
 public:
  virtual ~IIncentiveEvent() = default;
  virtual void OnJudge(bool judge, IncentiveController& controller) = 0;
};

// A listener on the screen: remembers the controller that judged.
class IncentiveEventBase : public platform::ComponentOf<IncentiveEventBase>, public IIncentiveEvent {
 public:
  IncentiveController* controller = nullptr;
  void OnJudge(bool judge, IncentiveController& c) override { controller = &c; }
  // Marks the controller's chosen offer accepted.
  void Last();
  void Remap(const platform::CopyContext& ctx) override;
};

// Judges one spot of a screen against an offer list.
class IncentiveController : public platform::Component {
 public:
  int _spot = 0;
  bool _judgeOnShow = false;
  // Listeners; one whose node is gone is dropped at the next judgement.
  std::vector<std::pair<platform::NodeRef, IIncentiveEvent*>> _incentiveEventList;
  Incentive* _incentive = nullptr;  // null: the default list
  std::optional<MG::IncentiveDto> _incentiveDto;

  std::unique_ptr<platform::Component> Clone() const override {
    return std::make_unique<IncentiveController>(*this);
  }
  void OnShow() override;

  void AddListener(IncentiveEventBase* listener);
  const std::optional<MG::IncentiveDto>& GetIncentiveDto() const { return _incentiveDto; }
  // Chooses the offer of this spot (highest id among those that pass); true when there is one.
  bool Judge();
  // Marks the chosen offer accepted.
  void Last();
  // Opens the chosen offer's link with the system's link handler.
  void OpenUrl();
};

}  // namespace MG
