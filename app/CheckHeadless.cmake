# Runs the game headless with a screenshot and checks what it reports and writes: the intro
# runs its second, then a scripted player closes the title zipper, opens the local match on the
# world map, picks two tracks and starts the race.
file(REMOVE "${OUT}")
execute_process(COMMAND "${APP}" --headless-frames 1400 --screenshot "${OUT}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "slugrace exited with ${rc}: ${err}")
endif()
if(NOT out MATCHES "1400 headless frames, 7 button presses, scene Race")
  message(FATAL_ERROR "unexpected report: ${out}")
endif()
if(NOT EXISTS "${OUT}")
  message(FATAL_ERROR "no screenshot written")
endif()
file(SIZE "${OUT}" size)
file(READ "${OUT}" magic LIMIT 8 HEX)
if(NOT magic STREQUAL "89504e470d0a1a0a" OR size LESS 10000)
  message(FATAL_ERROR "screenshot is not a full PNG (${size} bytes, starts ${magic})")
endif()
# A bad option is refused.
execute_process(COMMAND "${APP}" --headless-frames zero RESULT_VARIABLE bad OUTPUT_QUIET ERROR_QUIET)
if(bad EQUAL 0)
  message(FATAL_ERROR "a bad frame count was accepted")
endif()
