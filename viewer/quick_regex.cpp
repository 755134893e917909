#include "viewer/quick_regex.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

namespace {

using TUnits = std::vector<std::uint32_t>;

constexpr std::size_t none = static_cast<std::size_t>(-1);
// PCRE2's largest repeat count.
constexpr unsigned long largestCount = 65535;

bool isDigit(char32_t ch) {
  return ch >= U'0' && ch <= U'9';
}

int hexValue(char32_t ch) {
  if (isDigit(ch)) return static_cast<int>(ch - U'0');
  if (ch >= U'a' && ch <= U'f') return static_cast<int>(ch - U'a') + 10;
  if (ch >= U'A' && ch <= U'F') return static_cast<int>(ch - U'A') + 10;
  return -1;
}

// The character an escape of the table stands for, or none: "\0", "\f",
// "\n", "\r", "\t", "\v", and "\b" inside brackets.
std::optional<char32_t> tableEscape(char32_t ch, bool inBracket) {
  switch (ch) {
    case U'0':
      return U'\0';
    case U'b':
      if (inBracket) return U'\b';
      return std::nullopt;
    case U'f':
      return U'\f';
    case U'n':
      return U'\n';
    case U'r':
      return U'\r';
    case U't':
      return U'\t';
    case U'v':
      return U'\v';
    default:
      return std::nullopt;
  }
}

bool isClassEscape(char32_t ch) {
  return std::u32string_view(U"dDsSwW").find(ch) != std::u32string_view::npos;
}

// Reads an ECMAScript pattern as std::wregex does and writes the PCRE2
// pattern that means the same, every character of the text spelled as a
// code (\x{..}) so that none has a meaning of its own there.
class TTranslator {
 public:
  explicit TTranslator(std::u32string_view pattern) : in_(pattern) {}

  std::optional<TUnits> run() {
    groups_.push_back({0, false});
    while (ok_ && at_ < in_.size()) step();
    if (!ok_ || groups_.size() != 1) return std::nullopt;
    endTerm();
    if (backReference_ && repeatedGroup_) return std::nullopt;
    return out_;
  }

  bool looksAhead() const { return looksAhead_; }

 private:
  struct TGroup {
    std::size_t start;  // in out_
    bool lookahead;
    bool alternativeNullable = true;  // the alternative so far
    bool nullable = false;            // an alternative before it
  };

  void emit(std::u32string_view text) {
    out_.insert(out_.end(), text.begin(), text.end());
  }

  void emitCode(char32_t ch) {
    const bool plain =
        (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z') || isDigit(ch);
    if (plain) {
      out_.push_back(ch);
      return;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::u32string hex;
    for (auto value = static_cast<std::uint32_t>(ch); hex.empty() || value != 0;
         value >>= 4U) {
      hex.insert(hex.begin(), static_cast<char32_t>(digits[value & 15U]));
    }
    emit(U"\\x{");
    emit(hex);
    emit(U"}");
  }

  // The term before ends: whether it can match nothing counts for its
  // alternative.
  void endTerm() {
    if (!term_) return;
    groups_.back().alternativeNullable =
        groups_.back().alternativeNullable && termNullable_;
    term_ = false;
    atom_ = none;
  }

  void beginAtom(bool nullable, bool group = false) {
    endTerm();
    term_ = true;
    termNullable_ = nullable;
    atomIsGroup_ = group;
    repeated_ = false;
  }

  // ^, $, \b and \B: no quantifier may follow.
  void assertion(std::u32string_view text, bool looksBefore) {
    if (looksBefore && lookaheads_ > 0) ok_ = false;
    beginAtom(true);
    emit(text);
  }

  void step() {
    const char32_t ch = in_[at_++];
    switch (ch) {
      case U'\\':
        escape();
        break;
      case U'(':
        openGroup();
        break;
      case U')':
        closeGroup();
        break;
      case U'[':
        beginAtom(false);
        atom_ = out_.size();
        bracket();
        break;
      case U'{':
        interval();
        break;
      case U'*':
        quantifier(U"*", true);
        break;
      case U'+':
        quantifier(U"+", false);
        break;
      case U'?':
        quantifier(U"?", true);
        break;
      case U'|':
        endTerm();
        groups_.back().nullable =
            groups_.back().nullable || groups_.back().alternativeNullable;
        groups_.back().alternativeNullable = true;
        emit(U"|");
        break;
      case U'^':
        assertion(U"^", true);
        break;
      case U'$':
        assertion(U"$", false);
        break;
      case U'.':
        beginAtom(false);
        atom_ = out_.size();
        emit(U"[^\\n\\r\\x{2028}\\x{2029}]");
        break;
      default:
        beginAtom(false);
        atom_ = out_.size();
        emitCode(ch);
    }
  }

  void escape() {
    if (at_ == in_.size()) {
      ok_ = false;
      return;
    }
    const char32_t ch = in_[at_++];
    if (const auto code = tableEscape(ch, false)) {
      literal(*code);
    } else if (ch == U'b') {
      assertion(U"\\b", true);
    } else if (ch == U'B') {
      assertion(U"\\B", true);
    } else if (isClassEscape(ch)) {
      beginAtom(false);
      atom_ = out_.size();
      emit(U"\\");
      out_.push_back(ch);
    } else if (ch == U'c') {
      if (at_ == in_.size()) {
        ok_ = false;
        return;
      }
      literal(in_[at_++]);
    } else if (ch == U'x' || ch == U'u') {
      if (const auto value = hexCode(ch == U'x' ? 2 : 4)) literal(*value);
    } else if (isDigit(ch)) {
      std::size_t number = static_cast<std::size_t>(ch - U'0');
      while (at_ < in_.size() && isDigit(in_[at_])) {
        number = number * 10 + static_cast<std::size_t>(in_[at_++] - U'0');
        if (number > largestCount) ok_ = false;
      }
      backReference_ = true;
      beginAtom(true);
      atom_ = out_.size();
      emit(U"\\g{");
      for (const char ch32 : std::to_string(number))
        out_.push_back(static_cast<unsigned char>(ch32));
      emit(U"}");
    } else {
      literal(ch);
    }
  }

  std::optional<char32_t> hexCode(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      const int digit = at_ < in_.size() ? hexValue(in_[at_]) : -1;
      if (digit < 0) {
        ok_ = false;
        return std::nullopt;
      }
      value = value * 16 + static_cast<std::uint32_t>(digit);
      ++at_;
    }
    return static_cast<char32_t>(value);
  }

  void literal(char32_t ch) {
    beginAtom(false);
    atom_ = out_.size();
    emitCode(ch);
  }

  void openGroup() {
    endTerm();
    const std::size_t start = out_.size();
    bool lookahead = false;
    if (at_ < in_.size() && in_[at_] == U'?') {
      const char32_t kind = at_ + 1 < in_.size() ? in_[at_ + 1] : 0;
      if (kind != U':' && kind != U'=' && kind != U'!') {
        ok_ = false;
        return;
      }
      at_ += 2;
      lookahead = kind != U':';
      emit(U"(?");
      out_.push_back(kind);
    } else {
      emit(U"(");
    }
    if (lookahead) {
      ++lookaheads_;
      looksAhead_ = true;
    }
    groups_.push_back({start, lookahead});
  }

  void closeGroup() {
    if (groups_.size() == 1) {
      ok_ = false;
      return;
    }
    endTerm();
    const TGroup group = groups_.back();
    groups_.pop_back();
    emit(U")");
    if (group.lookahead) {
      --lookaheads_;
      // Where std::regex looks again for a non-empty match at the place of
      // an empty one, it asks a lookahead for a non-empty match as well.
      if (group.nullable || group.alternativeNullable) ok_ = false;
      beginAtom(true);  // an assertion: no quantifier may follow
      return;
    }
    beginAtom(group.nullable || group.alternativeNullable, true);
    atom_ = group.start;
  }

  // A quantifier for the atom before; one that follows another repeats
  // the repeated atom, as std::regex reads "a+*".
  void quantifier(std::u32string_view text, bool allowsNone) {
    if (atom_ == none || termNullable_) {
      ok_ = false;
      return;
    }
    if (repeated_) {
      out_.insert(out_.begin() + static_cast<std::ptrdiff_t>(atom_),
                  {U'(', U'?', U':'});
      emit(U")");
    }
    emit(text);
    if (at_ < in_.size() && in_[at_] == U'?') {
      ++at_;
      emit(U"?");
    }
    if (atomIsGroup_) repeatedGroup_ = true;
    repeated_ = true;
    termNullable_ = allowsNone;
  }

  std::optional<unsigned long> count() {
    if (at_ == in_.size() || !isDigit(in_[at_])) return std::nullopt;
    unsigned long value = 0;
    while (at_ < in_.size() && isDigit(in_[at_])) {
      value = value * 10 + static_cast<unsigned long>(in_[at_++] - U'0');
      if (value > largestCount) return std::nullopt;
    }
    return value;
  }

  void interval() {
    const auto least = count();
    std::optional<unsigned long> most = least;
    bool open = false;
    if (least && at_ < in_.size() && in_[at_] == U',') {
      ++at_;
      most = count();
      open = !most;
    }
    if (!least || at_ == in_.size() || in_[at_] != U'}' ||
        (most && *most < *least)) {
      ok_ = false;
      return;
    }
    ++at_;
    std::string text = "{" + std::to_string(*least);
    if (open) text += ",";
    if (most && *most != *least) text += "," + std::to_string(*most);
    text += "}";
    const std::u32string wide(text.begin(), text.end());
    quantifier(wide, *least == 0);
  }

  // One item between brackets.
  struct TItem {
    enum { end, dash, character, named } kind;
    char32_t ch = 0;
    std::u32string spelled;  // how PCRE2 writes the class
  };

  std::optional<TItem> item() {
    if (at_ == in_.size()) return std::nullopt;
    const char32_t ch = in_[at_++];
    if (ch == U']') return TItem{TItem::end, 0, {}};
    if (ch == U'-') return TItem{TItem::dash, 0, {}};
    if (ch == U'[' && at_ < in_.size() && in_[at_] == U':') {
      const std::size_t close = in_.find(U":]", at_ + 1);
      if (close == std::u32string_view::npos) return std::nullopt;
      const std::u32string_view name = in_.substr(at_ + 1, close - at_ - 1);
      at_ = close + 2;
      if (name == U"d" || name == U"w" || name == U"s") {
        return TItem{TItem::named, 0, U"\\" + std::u32string(name)};
      }
      static constexpr std::u32string_view names[] = {
          U"alnum", U"alpha", U"blank", U"cntrl", U"digit", U"graph",
          U"lower", U"print", U"punct", U"space", U"upper", U"xdigit"};
      for (const std::u32string_view known : names) {
        if (name == known) {
          return TItem{TItem::named, 0, U"[:" + std::u32string(name) + U":]"};
        }
      }
      return std::nullopt;
    }
    if (ch == U'[' && at_ < in_.size() &&
        (in_[at_] == U'.' || in_[at_] == U'=')) {
      return std::nullopt;  // collating elements and equivalence classes
    }
    if (ch != U'\\') return TItem{TItem::character, ch, {}};
    if (at_ == in_.size()) return std::nullopt;
    const char32_t escaped = in_[at_++];
    if (const auto code = tableEscape(escaped, true)) {
      return TItem{TItem::character, *code, {}};
    }
    if (isClassEscape(escaped)) {
      return TItem{TItem::named, 0, std::u32string(U"\\") + escaped};
    }
    if (escaped == U'c') {
      if (at_ == in_.size()) return std::nullopt;
      return TItem{TItem::character, in_[at_++], {}};
    }
    if (escaped == U'x' || escaped == U'u') {
      const auto code = hexCode(escaped == U'x' ? 2 : 4);
      if (!code) return std::nullopt;
      return TItem{TItem::character, *code, {}};
    }
    if (escaped == U'B' || isDigit(escaped)) return std::nullopt;
    return TItem{TItem::character, escaped, {}};
  }

  // Brackets, each character and range written out, read the way
  // std::regex reads a dash: a range between two characters, else itself.
  void bracket() {
    lastWasSet_ = false;
    emit(U"[");
    if (at_ < in_.size() && in_[at_] == U'^') {
      ++at_;
      emit(U"^");
    }
    std::optional<char32_t> last;
    const auto flush = [&] {
      if (last) emitCode(*last);
      last.reset();
    };
    while (true) {
      const auto next = item();
      if (!next) {
        ok_ = false;
        return;
      }
      switch (next->kind) {
        case TItem::end:
          flush();
          emit(U"]");
          return;
        case TItem::character:
          flush();
          last = next->ch;
          break;
        case TItem::named:
          flush();
          emit(next->spelled);
          lastWasSet_ = true;
          continue;
        case TItem::dash: {
          const std::size_t mark = at_;
          const auto after = item();
          if (!after) {
            ok_ = false;
            return;
          }
          if (after->kind == TItem::end) {
            flush();
            emitCode(U'-');
            emit(U"]");
            return;
          }
          if (lastWasSet_ || (last && after->kind == TItem::named)) {
            ok_ = false;
            return;
          }
          if (!last) {
            // A dash with nothing before it is itself; what follows it is
            // read again.
            at_ = mark;
            last = U'-';
            break;
          }
          const char32_t high = after->kind == TItem::dash ? U'-' : after->ch;
          if (high < *last) {
            ok_ = false;
            return;
          }
          emitCode(*last);
          emit(U"-");
          emitCode(high);
          last.reset();
          break;
        }
      }
      lastWasSet_ = false;
    }
  }

  std::u32string_view in_;
  std::size_t at_ = 0;
  TUnits out_;
  std::vector<TGroup> groups_;
  bool ok_ = true;
  bool term_ = false;          // a term is open
  bool termNullable_ = false;  // it can match nothing
  bool atomIsGroup_ = false;
  bool repeated_ = false;    // it has a quantifier already
  std::size_t atom_ = none;  // where its atom begins in out_
  bool lastWasSet_ = false;  // in brackets: the item before was a class
  int lookaheads_ = 0;
  bool looksAhead_ = false;
  bool backReference_ = false;
  bool repeatedGroup_ = false;
};

}  // namespace

struct TQuickRegex::TCompiled {
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;

  TCompiled() = default;
  TCompiled(const TCompiled&) = delete;
  TCompiled& operator=(const TCompiled&) = delete;
  ~TCompiled() {
    pcre2_match_data_free(data);
    pcre2_code_free(code);
  }

  // The match from `offset` (its bounds), none when there is none, or -1
  // as its first bound when the engine gives up.
  std::optional<std::pair<std::size_t, std::size_t>> match(
      std::u32string_view text, std::size_t offset,
      std::uint32_t options) const {
    static_assert(sizeof(char32_t) == sizeof(PCRE2_UCHAR));
    // PCRE2's code units are the same 32-bit numbers under another name.
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    const int found =
        pcre2_match(code, subject, text.size(), offset, options, data, nullptr);
    if (found == PCRE2_ERROR_NOMATCH) return std::nullopt;
    if (found < 0) return std::pair{none, none};
    const PCRE2_SIZE* bounds = pcre2_get_ovector_pointer(data);
    return std::pair{bounds[0], bounds[1]};
  }
};

TQuickRegex::TQuickRegex(std::unique_ptr<TCompiled> compiled)
    : compiled_(std::move(compiled)) {}

TQuickRegex::~TQuickRegex() = default;

std::unique_ptr<TQuickRegex> TQuickRegex::of(std::u32string_view pattern) {
  TTranslator translator(pattern);
  const std::optional<TUnits> translated = translator.run();
  if (!translated) return nullptr;
  auto compiled = std::make_unique<TCompiled>();
  int error = 0;
  PCRE2_SIZE where = 0;
  // "$" only at the very end and "[]" a class of nothing, as in ECMAScript;
  // a back-reference to a group that took no part matches nothing.
  std::uint32_t options = PCRE2_DOLLAR_ENDONLY | PCRE2_ALLOW_EMPTY_CLASS |
                          PCRE2_MATCH_UNSET_BACKREF;
  // PCRE2 before 10.45 may wrongly take the first or last character of a
  // match from a lookahead, and find nothing for "(?=b)(a?b)" in "b";
  // without its look ahead of the match it does not.
  if (translator.looksAhead()) options |= PCRE2_NO_START_OPTIMIZE;
  compiled->code = pcre2_compile(translated->data(), translated->size(),
                                 options, &error, &where, nullptr);
  if (compiled->code == nullptr) return nullptr;
  // Without the compiler to machine code (a build without it) the
  // interpreter still answers.
  pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE);
  compiled->data =
      pcre2_match_data_create_from_pattern(compiled->code, nullptr);
  if (compiled->data == nullptr) return nullptr;
  return std::unique_ptr<TQuickRegex>(new TQuickRegex(std::move(compiled)));
}

// Follows std::wsregex_iterator: after an empty match it looks for a
// non-empty one at the same place, then moves one character on; until the
// first step past a match, that look sees no character before the place.
bool TQuickRegex::matchEndsAfter(std::u32string_view text,
                                 std::size_t after) const {
  auto found = compiled_->match(text, 0, 0);
  bool seesBefore = false;
  while (found) {
    auto [begin, end] = *found;
    if (begin == none) return true;
    std::size_t from = end;
    if (begin == end) {
      if (begin == text.size()) return false;
      constexpr std::uint32_t nonEmptyHere =
          PCRE2_ANCHORED | PCRE2_NOTEMPTY_ATSTART;
      auto again = seesBefore
                       ? compiled_->match(text, begin, nonEmptyHere)
                       : compiled_->match(text.substr(begin), 0, nonEmptyHere);
      if (again && again->first == none) return true;
      if (again) {
        if (!seesBefore) {
          again->first += begin;
          again->second += begin;
        }
        found = again;
        continue;
      }
      from = begin + 1;
    } else if (end > after) {
      return true;
    }
    seesBefore = true;
    found = compiled_->match(text, from, 0);
  }
  return false;
}
