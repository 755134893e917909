-- The plugin as a user loads it: both folders on the runtime path, file
-- types and syntax on. Each check says what it found when it fails.
local editors = os.getenv('KORU_EDITORS')
local dir = os.getenv('KORU_DIR')
local server = os.getenv('KORU_LSP')

local function expect(condition, text)
  if not condition then error(text, 0) end
end

local function test()
  vim.opt.runtimepath:prepend(editors .. '/nvim')
  vim.opt.runtimepath:prepend(editors .. '/vim')
  vim.cmd('filetype on')
  vim.cmd('syntax on')
  vim.cmd('runtime! plugin/koru.lua')
  if server ~= '' then require('koru').setup({ cmd = { server } }) end

  vim.cmd('edit ' .. vim.fn.fnameescape(dir .. '/notes.txt'))
  expect(vim.bo.filetype == 'text', 'notes.txt is ' .. vim.bo.filetype)

  vim.cmd('edit ' .. vim.fn.fnameescape(dir .. '/guide.txt'))
  local buf = vim.api.nvim_get_current_buf()
  expect(vim.bo.filetype == 'koruhelp', 'guide.txt is ' .. vim.bo.filetype)
  expect(vim.b.current_syntax == 'koruhelp', 'no koruhelp syntax')
  local function group(line, column)
    return vim.fn.synIDattr(vim.fn.synID(line, column, 1), 'name')
  end
  for _, case in ipairs({
    { 1, 1, 'koruhelpHeaderStart' }, { 1, 8, 'koruhelpName' },
    { 1, 14, 'koruhelpNumber' }, { 1, 18, 'koruhelpName' },
    { 4, 5, 'koruhelpReference' }, { 4, 22, 'koruhelpTarget' },
    { 4, 33, 'koruhelpBrace' }, { 4, 36, 'koruhelpText' },
    { 5, 3, 'koruhelpFixed' }, { 5, 20, 'koruhelpReference' },
  }) do
    local found = group(case[1], case[2])
    expect(found == case[3] or (case[3] == 'koruhelpText' and found == ''),
      ('line %d column %d is %q, not %s'):format(case[1], case[2], found, case[3]))
  end
  expect(vim.fn.exists(':KoruPreview') == 2, 'no :KoruPreview')

  if server == '' then
    io.stdout:write('skipped: the client check, no koru-lsp was given\n')
    return
  end
  expect(vim.wait(5000, function()
    local clients = vim.lsp.buf_get_clients(buf)
    local _, client = next(clients)
    return client ~= nil and client.name == 'koru-lsp' and client.initialized
  end, 10), 'the plugin attached no running koru-lsp')
  expect(vim.bo.omnifunc == 'v:lua.vim.lsp.omnifunc', 'omnifunc is ' .. vim.bo.omnifunc)
  expect(vim.fn.maparg('gd', 'n') ~= '', 'no gd in the buffer')
  -- A misspelt reference, to see the server answer through the plugin's client.
  vim.api.nvim_buf_set_lines(buf, -1, -1, false, { '', 'See {Othr}.' })
  expect(vim.wait(5000, function() return #vim.diagnostic.get(buf) == 1 end, 10),
    'no diagnostics: ' .. vim.inspect(vim.diagnostic.get(buf)))
end

local ok, problem = pcall(test)
for _, client in pairs(vim.lsp.get_active_clients()) do client.stop(true) end
if ok then
  io.stdout:write('passed: the Neovim plugin and the syntax\n')
  vim.cmd('qall!')
else
  io.stdout:write('FAILED: ' .. tostring(problem) .. '\n')
  vim.cmd('cquit 1')
end
