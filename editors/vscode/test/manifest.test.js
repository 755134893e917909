// What the packaged extension holds: the manifest VS Code reads and the
// files it names.
const test = require("node:test");
const assert = require("node:assert");
const path = require("node:path");
const yauzl = require("yauzl");

function readPackage(file) {
  return new Promise((resolve, reject) => {
    yauzl.open(file, { lazyEntries: true }, (error, zip) => {
      if (error) return reject(error);
      const entries = new Map();
      zip.on("entry", (entry) => {
        zip.openReadStream(entry, (failed, stream) => {
          if (failed) return reject(failed);
          const parts = [];
          stream.on("data", (part) => parts.push(part));
          stream.on("end", () => {
            entries.set(entry.fileName, Buffer.concat(parts).toString("utf8"));
            zip.readEntry();
          });
        });
      });
      zip.on("end", () => resolve(entries));
      zip.readEntry();
    });
  });
}

test("the .vsix holds a complete extension", async () => {
  const entries = await readPackage(path.join(__dirname, "..", "koru-help.vsix"));
  const manifest = JSON.parse(entries.get("extension/package.json"));
  const vsix = entries.get("extension.vsixmanifest");
  assert.match(vsix, /<Identity [^>]*Id="koru-help"/);
  assert.match(vsix, /Microsoft\.VisualStudio\.Code/);

  // The code and what it needs at run time, without the sources or tests.
  for (const file of [
    manifest.main.replace(/^\.\//, ""),
    "out/header.js",
    "syntaxes/koru-help.tmLanguage.json",
    "language-configuration.json",
    "node_modules/vscode-languageclient/package.json",
    "LICENSE.txt",
  ]) {
    assert.ok(entries.has("extension/" + file), file + " is missing");
  }
  for (const name of entries.keys()) {
    assert.doesNotMatch(name, /^extension\/(src|test)\//, name);
    assert.doesNotMatch(name, /node_modules\/(typescript|@vscode\/vsce)\//, name);
  }

  const [language] = manifest.contributes.languages;
  assert.strictEqual(language.id, "koru-help");
  assert.deepStrictEqual(language.extensions ?? [], []); // .txt only by the setting
  assert.ok(new RegExp(language.firstLine).test(".topic Guide=1"));
  const [grammar] = manifest.contributes.grammars;
  assert.strictEqual(grammar.language, "koru-help");
  assert.strictEqual(
    JSON.parse(entries.get("extension/" + grammar.path.replace(/^\.\//, ""))).scopeName,
    grammar.scopeName,
  );

  const titles = Object.fromEntries(
    manifest.contributes.commands.map((c) => [c.command, c.title]),
  );
  assert.deepStrictEqual(titles, {
    "koru.compile": "Compile help",
    "koru.openInViewer": "Open in koru-view",
    "koru.preview": "Preview",
  });
  const settings = manifest.contributes.configuration.properties;
  for (const key of ["koru.path", "koru.viewPath", "koru.lspPath", "koru.associateTxt"]) {
    assert.ok(key in settings, key + " is not a setting");
  }
  assert.strictEqual(settings["koru.associateTxt"].default, false);
});
