# cmake -DIN=FILE -DOUT=SUM -P file-sum.cmake: writes the SHA-256 of FILE to
# SUM, for ccache to hash in place of FILE (see tests/CMakeLists.txt).
file(SHA256 "${IN}" sum)
file(WRITE "${OUT}" "${sum}\n")
