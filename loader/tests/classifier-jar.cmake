# cmake -DFOLDER=<folder> -DDIST=<dist/folder> -DFILES=<file>[,<file>...] -DJAR=<jar tool>
#       -DOUTPUT=<jar> -P classifier-jar.cmake
# A jar laid out as a classifier jar is: com/lullwatch/natives/<folder>/<file>
# for each of FILES of DIST, and <file>.sha256 beside it in sha256sum's
# format (lower-case hex, two spaces, the name).
string(REPLACE "," ";" files "${FILES}")
get_filename_component(stage "${OUTPUT}.stage" ABSOLUTE)
file(REMOVE_RECURSE "${stage}")
set(dir "${stage}/com/lullwatch/natives/${FOLDER}")
file(MAKE_DIRECTORY "${dir}")
foreach(name IN LISTS files)
  file(COPY "${DIST}/${name}" DESTINATION "${dir}")
  file(SHA256 "${DIST}/${name}" sha256)
  file(WRITE "${dir}/${name}.sha256" "${sha256}  ${name}\n")
endforeach()
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${JAR}" --create --file "${OUTPUT}" -C "${stage}" . COMMAND_ERROR_IS_FATAL ANY)
