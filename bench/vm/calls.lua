-- A small function called 10,000,000 times, as calls.tes.
local function add(a, b) return a + b end
local total = 0
for i = 1, 10000000 do total = add(total, 1) end
print(total)
