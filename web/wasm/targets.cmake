# How the engine and the bench link to WebAssembly (included by the top
# CMakeLists.txt under emcmake).
#
# Both programs: the memory grows as the table is sized (the default size
# aborts at start). The threaded build runs main in a thread of its own, so
# that the browser's thread of the worker stays free to start the search's
# helper threads and to hand input lines in, with a few threads made ready
# at start.
set(BRANTOCK_WASM_LINK -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=8MB)
if(BRANTOCK_WASM_THREADS)
  list(APPEND BRANTOCK_WASM_LINK -sPROXY_TO_PTHREAD=1 -sDEFAULT_PTHREAD_STACK_SIZE=8MB -sPTHREAD_POOL_SIZE=4 -sMAXIMUM_MEMORY=2GB)
else()
  # Without threads the program hands control back to the browser while it
  # waits for a line and, now and then, during a search. Every function that
  # may reach an indirect call is then taken to reach those waits and pays
  # for being able to unwind; asyncify-remove.txt names the search's hot
  # functions that never come to a wait (the quiescence search, the legality
  # test after a move whose error path prints, perft). Only the main search's node poll and the
  # functions above it may hand control back.
  list(APPEND BRANTOCK_WASM_LINK -sASYNCIFY=1 -sASYNCIFY_REMOVE=@${CMAKE_SOURCE_DIR}/web/wasm/asyncify-remove.txt)
endif()

# The engine: an ES module that a worker imports, its lines going out
# through the print hook and coming in through brantock_input; the book is
# embedded at the path the program looks for an installed one.
target_link_options(brantock PRIVATE ${BRANTOCK_WASM_LINK}
  -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=Brantock -sENVIRONMENT=web,worker
  -sEXPORTED_FUNCTIONS=_main,_brantock_input -sEXPORTED_RUNTIME_METHODS=ccall
  --embed-file ${CMAKE_SOURCE_DIR}/book.opn@${BRANTOCK_INSTALLED_BOOK_DIR}/book.opn)
set_target_properties(brantock PROPERTIES SUFFIX .js)

# The bench: a plain script, run by Node from its folder
# (`node brantock-bench.js bench`) or by a page, which sets Module.arguments.
target_link_options(brantock-bench PRIVATE ${BRANTOCK_WASM_LINK} -sEXIT_RUNTIME=1 -sENVIRONMENT=node,web,worker)
set_target_properties(brantock-bench PROPERTIES SUFFIX .js)

# The threaded build's programs read the thread's base address once per
# function (see hold-thread-base.js), after each link.
if(BRANTOCK_WASM_THREADS)
  foreach(program brantock brantock-bench)
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND node ${CMAKE_SOURCE_DIR}/web/wasm/hold-thread-base.js
              $<TARGET_FILE_DIR:${program}>/${program}.wasm $<TARGET_FILE:${program}>)
  endforeach()
endif()

# Each build's worker stub, beside its module.
add_custom_command(TARGET brantock POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/wasm/brantock-worker.js $<TARGET_FILE_DIR:brantock>/)
# The bench's page and its worker, beside the bench: the bench in a browser.
add_custom_command(TARGET brantock-bench POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/wasm/bench.html
          ${CMAKE_SOURCE_DIR}/web/wasm/bench-worker.js $<TARGET_FILE_DIR:brantock-bench>/)
