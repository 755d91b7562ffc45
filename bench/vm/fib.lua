-- Recursive fib(30) in the same shape as fib.tes: an accumulator.
local acc = 0
local function fib(n)
  if n < 2 then acc = acc + n else fib(n - 1); fib(n - 2) end
end
fib(30)
print(acc)
