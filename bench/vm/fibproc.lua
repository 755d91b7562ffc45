-- Recursive fib(32) in the same shape as fibproc.tes: two parameters, one local.
local acc = 0
local function fib(n, d)
  local m = n - d
  if n < 2 then acc = acc + n else fib(m, d); fib(m - d, d) end
end
fib(32, 1)
print(acc)
