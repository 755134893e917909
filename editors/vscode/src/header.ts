// Whether a line is a topic header: blanks (spaces and backspaces), a full
// stop, blanks, and the keyword in any case, ending at a character that
// cannot continue a word.
export function isTopicHeader(line: string): boolean {
  return /^[ \b]*\.[ \b]*topic(?![A-Za-z0-9_])/i.test(line);
}
