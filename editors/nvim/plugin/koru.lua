-- Help sources of the koruhelp file type (see ftdetect/koruhelp.vim in the
-- Vim folder beside this one) get koru-lsp and the commands :KoruCompile
-- and :KoruPreview.
if vim.g.loaded_koru then return end
vim.g.loaded_koru = true

local group = vim.api.nvim_create_augroup('koru', { clear = true })
vim.api.nvim_create_autocmd('FileType', {
  group = group,
  pattern = 'koruhelp',
  callback = function(event)
    require('koru').attach(event.buf)
    vim.api.nvim_buf_create_user_command(event.buf, 'KoruCompile', '!koru %',
      { desc = 'Compile the help source' })
    vim.api.nvim_buf_create_user_command(event.buf, 'KoruPreview',
      function() require('koru').preview() end,
      { desc = 'Show the help in koru-view, again at each save' })
  end,
})
