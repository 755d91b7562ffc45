-- Building and cutting strings as strings.tes does: joins cut to 254 characters.
local s = ""
local i = 0
for k = 1, 1000000 do
  i = k
  local t = "n" .. k
  s = s .. t
  if #s > 254 then s = s:sub(1, 254) end
  if k % 100 == 0 then s = "" end
end
print(i + 1)
