-- koru-lsp for help sources in Neovim 0.7 and later: one client per
-- folder of sources, attached to each buffer of the koruhelp file type.
local M = {}

M.config = {
  -- The server, a name on the PATH or a full path, and its arguments.
  cmd = { 'koru-lsp' },
  -- Handed to the server as initializationOptions and settings.koru:
  -- encoding ('utf-8' or a code page such as 'cp437'), symbolForm ('const'
  -- or 'c').
  settings = {},
  -- The koru-view program for :KoruPreview.
  view = 'koru-view',
  -- Keys of the help source's buffers: K hover, gd definition, gr
  -- references, gR rename, ga code actions; false for none.
  mappings = true,
}

local keys = {
  K = vim.lsp.buf.hover,
  gd = vim.lsp.buf.definition,
  gr = vim.lsp.buf.references,
  gR = vim.lsp.buf.rename,
  ga = vim.lsp.buf.code_action,
}

local clients = {} -- folder => client id

function M.setup(options)
  M.config = vim.tbl_deep_extend('force', M.config, options or {})
end

-- Starts the server for the buffer's folder unless it runs already, and
-- attaches the buffer to it; the client id, or nil when the server cannot
-- be started.
function M.attach(buf)
  local program = M.config.cmd[1]
  if vim.fn.executable(program) ~= 1 then
    vim.notify_once('koru: ' .. program .. ' cannot be run; set cmd in require("koru").setup',
      vim.log.levels.WARN)
    return nil
  end
  local folder = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(buf), ':p:h')
  local id = clients[folder]
  if id == nil or vim.lsp.get_client_by_id(id) == nil then
    id = vim.lsp.start_client({
      name = 'koru-lsp',
      cmd = M.config.cmd,
      root_dir = folder,
      init_options = M.config.settings,
      settings = { koru = M.config.settings },
      on_exit = function() clients[folder] = nil end,
    })
    clients[folder] = id
  end
  if id == nil then return nil end
  vim.lsp.buf_attach_client(buf, id)
  vim.bo[buf].omnifunc = 'v:lua.vim.lsp.omnifunc'
  if M.config.mappings then
    for key, action in pairs(keys) do
      vim.keymap.set('n', key, action, { buffer = buf, silent = true })
    end
  end
  return id
end

-- The live preview of the buffer's source in a terminal beside it.
function M.preview()
  vim.cmd('write')
  local source = vim.fn.expand('%:p')
  vim.cmd('vsplit')
  vim.fn.termopen({ M.config.view, '--watch', source })
  vim.cmd('startinsert')
end

return M
