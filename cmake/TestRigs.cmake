# The stream layer's client rig and the organisation server's rig: the tests
# and the benchmarks that sign peers in to the local server both build them.
include_guard(GLOBAL)
set(rigs ${PROJECT_SOURCE_DIR}/tests)
add_library(kxmpp_stream_test_support STATIC ${rigs}/kxmpp/stream/client_rig.cpp ${rigs}/kxmpp/stream/scripted_peer.cpp
            ${rigs}/kxmpp/stream/test_certificate.cpp)
target_link_libraries(kxmpp_stream_test_support PUBLIC tvx_kxmpp tvx_test_support)
add_library(devserver_test_support STATIC ${rigs}/devserver/org_rig.cpp ${rigs}/devserver/org_rig.h)
target_link_libraries(devserver_test_support PUBLIC kxmpp_stream_test_support tvx_model tvx_protobuf)
