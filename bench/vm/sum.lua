-- A summing FOR loop of 100,000,000 steps (32-bit wrap as the script's).
local s = 0
for i = 1, 100000000 do s = s + i end
print(s & 0xFFFFFFFF)
