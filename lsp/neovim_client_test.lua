-- Neovim's own client drives koru-lsp on a copy of the guide: diagnostics,
-- definition, references, highlight, symbols, completion, hover, code
-- actions and rename, each compared with what the guide holds.
local server = os.getenv('KORU_LSP')
local source = os.getenv('KORU_SOURCE')

local function fail(text)
  error(text, 0)
end

local function expect(condition, text)
  if not condition then fail(text) end
end

local function test()
  vim.cmd('edit ' .. vim.fn.fnameescape(source))
  local buf = vim.api.nvim_get_current_buf()
  local id = vim.lsp.start_client({
    name = 'koru', cmd = { server }, root_dir = vim.fn.fnamemodify(source, ':h'),
  })
  expect(id, 'the client did not start')
  vim.lsp.buf_attach_client(buf, id)
  local client = vim.lsp.get_client_by_id(id)
  expect(vim.wait(5000, function()
    return client.server_capabilities ~= nil and client.server_capabilities.hoverProvider
  end, 10), 'no answer to initialize')

  local function ask(method, params)
    params.textDocument = params.textDocument or { uri = vim.uri_from_bufnr(buf) }
    local answer, err = client.request_sync(method, params, 5000, buf)
    expect(answer and not answer.err, method .. ' failed: ' .. vim.inspect(err or answer))
    return answer.result
  end
  local function at(line, character)
    return { position = { line = line, character = character } }
  end
  local function diagnostics()
    return vim.diagnostic.get(buf)
  end

  -- A misspelt reference at the end gets its warning.
  vim.api.nvim_buf_set_lines(buf, -1, -1, false, { '', 'See {Heders}.' })
  local last = vim.api.nvim_buf_line_count(buf) - 1
  expect(vim.wait(5000, function() return #diagnostics() == 1 end, 10),
         'no diagnostics: ' .. vim.inspect(diagnostics()))
  local warning = diagnostics()[1]
  expect(warning.message == 'Unresolved forward reference "Heders"', warning.message)
  expect(warning.lnum == last and warning.col == 4, vim.inspect(warning))

  -- Line 7 is " Topic headers ........ {Headers}", line 16 its header.
  local definition = ask('textDocument/definition', at(7, 27))
  expect(definition.range.start.line == 16 and definition.range.start.character == 7,
         vim.inspect(definition))
  local references = ask('textDocument/references',
    vim.tbl_extend('force', at(16, 9), { context = { includeDeclaration = false } }))
  expect(#references == 1, 'references: ' .. vim.inspect(references))
  local highlights = ask('textDocument/documentHighlight', at(7, 27))
  expect(#highlights == 2, 'highlights: ' .. vim.inspect(highlights))
  local symbols = ask('textDocument/documentSymbol', {})
  expect(#symbols == 9 and symbols[2].name == 'Headers', 'symbols: ' .. vim.inspect(symbols))

  local completion = ask('textDocument/completion', at(7, 25))
  local labels = {}
  for _, item in ipairs(completion.items) do labels[item.label] = item.detail end
  expect(labels.Contents == '=2  The koru guide', 'completion: ' .. vim.inspect(labels))

  local hover = ask('textDocument/hover', at(7, 27))
  expect(hover.contents.value:find('Every topic starts with a header line', 1, true),
         'hover: ' .. vim.inspect(hover))
  expect(hover.contents.value:find('[context number]', 1, true), 'hover marks references')

  -- The fix the code action offers mends the warning.
  local actions = ask('textDocument/codeAction', {
    range = { start = { line = last, character = 6 }, ['end'] = { line = last, character = 6 } },
    context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(buf, last) },
  })
  expect(actions[1] and actions[1].title == 'Change to Headers', 'actions: ' .. vim.inspect(actions))
  vim.lsp.util.apply_workspace_edit(actions[1].edit, client.offset_encoding)
  expect(vim.api.nvim_buf_get_lines(buf, last, last + 1, false)[1] == 'See {Headers}.',
         'the fix was not applied')
  expect(vim.wait(5000, function() return #diagnostics() == 0 end, 10),
         'diagnostics after the fix: ' .. vim.inspect(diagnostics()))

  -- Rename the topic: its header and both references follow.
  local range = ask('textDocument/prepareRename', at(16, 9))
  expect(range.start.character == 7, 'prepareRename: ' .. vim.inspect(range))
  local edit = ask('textDocument/rename', vim.tbl_extend('force', at(16, 9), { newName = 'Header_Syntax' }))
  vim.lsp.util.apply_workspace_edit(edit, client.offset_encoding)
  local text = table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, false), '\n')
  local _, renamed = text:gsub('{Header_Syntax}', '')
  expect(renamed == 2 and text:find('.topic Header_Syntax, TopicHeaders', 1, true),
         'rename gave ' .. renamed .. ' references')
  local taken = client.request_sync('textDocument/rename',
    vim.tbl_extend('force', at(16, 9), { newName = 'Contents', textDocument = { uri = vim.uri_from_bufnr(buf) } }),
    5000, buf)
  expect(taken and taken.err, 'a taken name was not refused')

  client.stop()
  vim.wait(5000, function() return client.is_stopped() end, 10)
end

local ok, problem = pcall(test)
if ok then
  vim.cmd('qall!')
else
  io.stderr:write('neovim client test: ' .. tostring(problem) .. '\n')
  vim.cmd('cquit 1')
end
