-- A Mandelbrot set of 200 x 200 points, at most 100 iterations each, as mandel.tes.
local inside = 0
local scale = 3 / 200
for y = 0, 199 do
  local ci = y * scale - 3 / 2
  for x = 0, 199 do
    local cr = x * scale - 2
    local zr, zi, i = 0.0, 0.0, 0
    repeat
      zr, zi = zr * zr - zi * zi + cr, 2 * zr * zi + ci
      i = i + 1
    until i == 100 or 4 < zr * zr + zi * zi
    if i == 100 then inside = inside + 1 end
  end
end
print(inside)
