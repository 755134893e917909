// The help source in the editor: the language server for diagnostics and
// navigation, and commands that compile the source or show it in koru-view.
import * as path from "path";
import * as vscode from "vscode";
import {
  LanguageClient,
  LanguageClientOptions,
  ServerOptions,
  TransportKind,
} from "vscode-languageclient/node";
import { isTopicHeader } from "./header";

export const languageId = "koru-help";

let client: LanguageClient | undefined;

function setting(name: string): string {
  return vscode.workspace.getConfiguration("koru").get<string>(name) ?? "";
}

// A plain .txt file that begins with a topic header is a help source, when
// the user asked for that: other .txt files are left alone.
function adoptTxt(document: vscode.TextDocument): void {
  const wanted = vscode.workspace
    .getConfiguration("koru")
    .get<boolean>("associateTxt", false);
  if (
    !wanted ||
    document.languageId !== "plaintext" ||
    path.extname(document.fileName).toLowerCase() !== ".txt" ||
    document.lineCount === 0 ||
    !isTopicHeader(document.lineAt(0).text)
  ) {
    return;
  }
  void vscode.languages.setTextDocumentLanguage(document, languageId);
}

function startServer(context: vscode.ExtensionContext): void {
  const command = setting("lspPath") || "koru-lsp";
  const serverOptions: ServerOptions = {
    run: { command, transport: TransportKind.stdio },
    debug: { command, transport: TransportKind.stdio },
  };
  const clientOptions: LanguageClientOptions = {
    documentSelector: [{ language: languageId }],
    synchronize: { configurationSection: "koru" },
    initializationOptions: {
      encoding: setting("encoding"),
      symbolForm: setting("symbolForm"),
    },
  };
  client = new LanguageClient(
    "koru-lsp",
    "koru help language server",
    serverOptions,
    clientOptions,
  );
  context.subscriptions.push({ dispose: () => void client?.stop() });
  client.start().catch((problem: unknown) => {
    void vscode.window.showWarningMessage(
      `koru-lsp did not start (${String(problem)}); set koru.lspPath`,
    );
  });
}

// The source of the active editor, saved first so that the programs read
// what is shown.
async function activeSource(): Promise<string | undefined> {
  const editor = vscode.window.activeTextEditor;
  if (!editor || editor.document.languageId !== languageId) {
    void vscode.window.showInformationMessage("Open a help source first.");
    return undefined;
  }
  if (editor.document.isDirty) await editor.document.save();
  return editor.document.fileName;
}

function inTerminal(name: string, args: string[], cwd: string): void {
  const terminal = vscode.window.createTerminal({
    name,
    cwd,
    shellPath: args[0],
    shellArgs: args.slice(1),
  });
  terminal.show();
}

async function compile(): Promise<void> {
  const source = await activeSource();
  if (!source) return;
  const task = new vscode.Task(
    { type: "process" },
    vscode.TaskScope.Workspace,
    "Compile help",
    "koru",
    new vscode.ProcessExecution(setting("path") || "koru", [source], {
      cwd: path.dirname(source),
    }),
    [],
  );
  await vscode.tasks.executeTask(task);
}

// The help file that koru makes of the source: its name with .HLP.
export function helpFileOf(source: string): string {
  const parsed = path.parse(source);
  return path.join(parsed.dir, parsed.name + ".HLP");
}

async function openInViewer(): Promise<void> {
  const source = await activeSource();
  if (!source) return;
  inTerminal(
    "koru-view",
    [setting("viewPath") || "koru-view", helpFileOf(source)],
    path.dirname(source),
  );
}

async function preview(): Promise<void> {
  const source = await activeSource();
  if (!source) return;
  inTerminal(
    "koru-view preview",
    [setting("viewPath") || "koru-view", "--watch", source],
    path.dirname(source),
  );
}

export function activate(context: vscode.ExtensionContext): void {
  context.subscriptions.push(
    vscode.commands.registerCommand("koru.compile", compile),
    vscode.commands.registerCommand("koru.openInViewer", openInViewer),
    vscode.commands.registerCommand("koru.preview", preview),
    vscode.workspace.onDidOpenTextDocument(adoptTxt),
  );
  vscode.workspace.textDocuments.forEach(adoptTxt);
  startServer(context);
}

export function deactivate(): Thenable<void> | undefined {
  return client?.stop();
}
