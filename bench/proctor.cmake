# One refresh of the proctor's window over a room of 500, on a bank file and on a private server.
if(TARGET quarnel_room_fixture AND TARGET quarnel_proctor)
  add_executable(bench_proctor bench_proctor.cpp)
  target_link_libraries(bench_proctor PRIVATE quarnel_proctor quarnel_room_fixture benchmark::benchmark)
endif()
