/*
 * Turns a failure met while reading a help file into one error that says where and why. The run
 * template in the header catches what a reading step throws, damageText puts a failed check into
 * words, and fail adds the subject and the stream's offset before throwing.
 */
#include "helpfile/reader_endings.h"

TReaderEndings::TReaderEndings(const THelpReader& reader, TObjReader* stream,
                               std::string what)
    : owner(reader), source(stream), subject(std::move(what)) {}

// Conditions are matched by their exact text, such as "links fit the data" from
// THelpTopic::loadFields, so rewording a check means changing its entry here. An unlisted
// condition is quoted as it stands.
std::string TReaderEndings::damageText(const std::string& condition) {
  static const struct {
    const char* condition;
    const char* text;
  } texts[] = {
      {"tag == tagNewObject", "no object record begins here"},
      {"ch == '['", "the record does not begin with its opening mark"},
      {"ch == ']'",
       "the record does not end with its closing mark (it is "
       "truncated or its counts are wrong)"},
      {"name != 0", "the class name is too long"},
      {"entry != 0", "the class name is not a help class"},
      {"class of the record", "a record of the wrong class"},
      {"index < loaded.itemCount",
       "a reference back to an object the record does not hold"},
      {"t != 0", "a reference back to no object"},
      {"target != 0", memoryText},
      {"paragraphs fit the data", "its paragraph count runs past the data"},
      {"text fits the data", "a paragraph's text runs past the data"},
      {"links fit the data", "its link count runs past the data"},
      {"entries fit the data", "its entry count runs past the data"},
      {"index position inside the file",
       "the index position lies outside "
       "the file"},
  };
  for (const auto& entry : texts) {
    if (condition == entry.condition) return entry.text;
  }
  return "damaged data (" + condition + ")";
}

void TReaderEndings::fail(const std::string& problem) const {
  // Without a stream to ask, the offset is -1.
  const std::int64_t offset = source != nullptr ? source->tellGet() : -1;
  throw owner.error(offset, subject + ": " + problem);
}
