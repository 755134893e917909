// The first line that makes a .txt file a help source, when asked for.
const test = require("node:test");
const assert = require("node:assert");
const { isTopicHeader } = require("../out/header.js");

test("topic headers and other first lines", () => {
  const cases = [
    [".topic Guide=1, Contents", true],
    [".TOPIC A", true],
    ["  . topic X", true],
    ["\b.topic X", true],
    [".topic", true], // a header, though one the compiler refuses
    [".topicX", false],
    [".xyz", false],
    ["\t.topic A", false], // a tab is no blank
    ["Some text", false],
    ["", false],
  ];
  for (const [line, header] of cases) {
    assert.strictEqual(isTopicHeader(line), header, JSON.stringify(line));
  }
});
