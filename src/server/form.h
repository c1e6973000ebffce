#pragma once
// The game's requests: form-encoded fields (cpp-httplib's own reading of the body) turned into
// checked values. Every field has a range and a size cap; what fails says why, in words an
// operator reads in the console and the game's developer log.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// Caps of one field of text.
constexpr size_t kShortText = 64;       // language, versions, model
constexpr size_t kIdText = 128;         // identities, advertising id, names
constexpr size_t kLongText = 4000;      // a feedback comment
constexpr size_t kRecordText = 100000;  // a move record (a few thousand half-moves)
constexpr size_t kReferrerText = 2000;

// Whole UTF-8 text (no overlong forms, no surrogates, nothing past U+10FFFF) without NUL.
bool ValidText(std::string_view s);

class Form {
 public:
  // The body of an application/x-www-form-urlencoded request.
  static Form Parse(const std::string& body);
  // The first value of a key, when sent.
  const std::string* Find(const std::string& key) const;
  size_t Size() const { return fields_.size(); }

 private:
  std::multimap<std::string, std::string> fields_;
};

// A field read, or why it was refused.
template <class T>
struct Checked {
  std::optional<T> value;
  std::string problem;
  Checked(T v) : value(std::move(v)) {}
  static Checked Refused(std::string why) {
    Checked c;
    c.problem = std::move(why);
    return c;
  }
  bool ok() const { return value.has_value(); }

 private:
  Checked() = default;
};

// Required text of at most `cap` bytes; `allowEmpty` false refuses "".
Checked<std::string> TextField(const Form& f, const std::string& key, size_t cap, bool allowEmpty = true);
// Required whole number in [lo, hi].
Checked<int64_t> IntField(const Form& f, const std::string& key, int64_t lo, int64_t hi);

// Reads several fields in a row; after the first refusal the rest read as empty and `problem`
// says what was refused.
class FieldReader {
 public:
  explicit FieldReader(Form form) : form_(std::move(form)) {}
  std::string Text(const std::string& key, size_t cap, bool allowEmpty = true) {
    if (!problem_.empty()) return {};
    auto r = TextField(form_, key, cap, allowEmpty);
    if (!r.ok()) problem_ = r.problem;
    return r.ok() ? *r.value : std::string();
  }
  int64_t Int(const std::string& key, int64_t lo, int64_t hi) {
    if (!problem_.empty()) return 0;
    auto r = IntField(form_, key, lo, hi);
    if (!r.ok()) problem_ = r.problem;
    return r.ok() ? *r.value : 0;
  }
  bool Flag(const std::string& key) { return Int(key, 0, 1) != 0; }
  const std::string& problem() const { return problem_; }
  const Form& form() const { return form_; }

 private:
  Form form_;
  std::string problem_;
};

// One finished game as the game sends it.
struct KifuUpload {
  std::string generateId;
  std::string kifu, count50;
  int64_t dropType = 0, handicap = 0, cpuLevel = -1, result = 0, playTime = 0, playCount = 0, playOrder = 0,
          playUnique = 0, appVer = 0;
};

// The fields of /Tavelon/History/InsertKifu read and ranged, and the record played through the
// game's own rules; the reason of the first problem otherwise.
Checked<KifuUpload> ParseKifuUpload(const Form& f);

// Why a move record with its fifty-move counter record cannot be the game the rules played from
// the start the options name; empty when it can.
std::string RecordProblem(const std::string& kifu, const std::string& count50, int drop, int handicap);

// A stored game as PGN through the game's own PGN writer; empty when its record does not replay.
// `date` and `time` are "YYYY-MM-DD" and "HH:MM:SS" of its arrival.
std::string PgnOfGame(const KifuUpload& game, const std::string& receivedAt);

}  // namespace server
