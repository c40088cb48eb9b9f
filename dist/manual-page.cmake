# Writes a program's manual page, compressed, from its --help and --version (help2man), so the
# page always says what the program says. Run at build time with cmake -P and these variables:
#   HELP2MAN       the help2man program
#   PROGRAM        the built program
#   DESCRIPTION    the one-line description for the page's NAME section
#   INCLUDE        help2man include file with the page's own sections
#   OUTPUT         the page to write, ending in .1.gz
# The programs run without a display, so that a window program answers --help or fails at once.
set(headless env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
get_filename_component(name "${PROGRAM}" NAME)

string(REGEX REPLACE "\\.gz$" "" page "${OUTPUT}")
execute_process(
  COMMAND ${headless} "${HELP2MAN}" --no-info --section=1
    "--name=${DESCRIPTION}" "--include=${INCLUDE}" "--output=${page}" "${PROGRAM}"
  RESULT_VARIABLE status TIMEOUT 30)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man could not make the manual page of ${name}")
endif()
execute_process(COMMAND gzip --best --no-name --force "${page}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${page}")
endif()
