# Writes the manual page <brand>(1) from the program's own --help, so the options it lists are
# always the ones the program takes.
#   cmake -DPROGRAM=path -DBRAND=wendle -DBRAND_NAME=Wendle -DVERSION=1.0.0 -DDATE=2026-12-18
#         -DOUTPUT=wendle.1 -P manpage.cmake
foreach(required PROGRAM BRAND BRAND_NAME VERSION DATE OUTPUT)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "manpage.cmake needs -D${required}=...")
    endif()
endforeach()

# The defaults as a user's own run shows them: the data folder under "~", whoever builds.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME HOME=~ ${PROGRAM} --help
    OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed (${status})")
endif()

# Text as roff reads it: backslashes written out, a leading dot or quote kept as text.
function(roff_text out text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# "  --name ARG   help (default: value)", one option a line.
string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(options "")
set(count 0)
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^  --([a-z-]+)( ([^ ]+))?  +(.*)$")
        continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    set(argument "${CMAKE_MATCH_3}")
    roff_text(text "${CMAKE_MATCH_4}")
    string(REPLACE "-" "\\-" name "${name}")
    if(NOT argument STREQUAL "")
        string(APPEND options ".TP\n.BI \\-\\-${name} \" ${argument}\"\n${text}\n")
    else()
        string(APPEND options ".TP\n.B \\-\\-${name}\n${text}\n")
    endif()
    math(EXPR count "${count} + 1")
endforeach()
if(count LESS 5)
    message(FATAL_ERROR "${PROGRAM} --help lists no options this script can read")
endif()

string(TOUPPER ${BRAND} upper)
file(WRITE ${OUTPUT} ".TH ${upper} 1 \"${DATE}\" \"${BRAND} ${VERSION}\" \"User Commands\"
.SH NAME
${BRAND} \\- the ${BRAND_NAME} vehicle tracking and camera client
.SH SYNOPSIS
.B ${BRAND}
.RI [ OPTION ]...
.SH DESCRIPTION
.B ${BRAND}
is the desktop client for subscribers of the ${BRAND_NAME} vehicle tracking and camera
surveillance service: sign in, see your devices on a map with their route, read their
alerts, order recorded clips and watch them, and watch four cameras live.
.PP
The password is kept in the desktop's Secret Service (the keyring), never in a file;
without one it lasts for the session only.
.SH OPTIONS
${options}.SH KEYS
.TP
\\fBEscape\\fR, \\fBAlt+Left\\fR
Back, where the screen has a Back button.
.TP
\\fBF5\\fR, \\fBCtrl+R\\fR
Refresh the screen's list, where it has a refresh button.
.TP
\\fBTab\\fR, \\fBShift+Tab\\fR
Move through a form's fields and buttons; Space or Return presses the focused button.
.TP
.B Return
In a form's last field, press its button (Sign In, Create Account).
.TP
\\fBUp\\fR, \\fBDown\\fR, \\fBReturn\\fR
Move through a list and open the selected row; in a picker, choose a row and close it.
.TP
\\fBCtrl+Left\\fR, \\fBCtrl+Right\\fR
Turn the window, where the screen allows it.
.TP
.B Ctrl+Q
Quit.
.SH EXIT STATUS
.TP
.B 0
The window was closed, or the script ran to its end.
.TP
.B 1
A command of the
.B \\-\\-script
failed.
.TP
.B 2
A wrong option, or the program could not start (no display, a data folder that cannot be
made).
.SH FILES
.TP
.I $XDG_DATA_HOME/${BRAND}
The data folder (\\fI~/.local/share/${BRAND}\\fR when XDG_DATA_HOME is unset; another with
\\fB\\-\\-data\\-dir ):\\fR
.I settings.ini
holds the settings,
.I Documents
the downloaded clips and
.I Cache/tiles
the map tiles.
Removing the folder resets the program.
.TP
.I /usr/share/${BRAND}/images
The pictures the screens show.
.SH ENVIRONMENT
.TP
.B XDG_DATA_HOME
Where the data folder goes.
.TP
\\fBDISPLAY ,\\ WAYLAND_DISPLAY\\fR
The desktop the window opens on. Without either, only a
.B \\-\\-script
runs, offscreen.
.TP
.B QT_QPA_PLATFORM
Qt's platform;
.B offscreen
runs without a window.
.SH SEE ALSO
\\fBgnome\\-keyring\\-daemon (1),\\fR
\\fBsecret\\-tool (1)\\fR
")
