# cmake -DINPUT=file -DOUTPUT=source.cpp -DNAME=identifier -P EmbedBytes.cmake
# Writes a C++ source that defines `extern const char NAME[]`: INPUT's bytes, then a NUL. Every
# byte is a hexadecimal escape, which no execution character set (-fexec-charset=GBK) changes.
file(READ "${INPUT}" content HEX)
string(LENGTH "${content}" length)
set(lines "")
set(offset 0)
while(offset LESS length)
    string(SUBSTRING "${content}" ${offset} 64 chunk)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" chunk "${chunk}")
    string(APPEND lines "    \"${chunk}\"\n")
    math(EXPR offset "${offset} + 64")
endwhile()
file(WRITE "${OUTPUT}.new"
     "// Generated from ${INPUT}; do not edit.\n"
     "extern const char ${NAME}[];\n"
     "const char ${NAME}[] =\n${lines}    \"\";\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
