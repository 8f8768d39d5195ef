# What a whole run of each costly test program takes, in seconds under the sanitizers (measured on
# two cores of a busy machine; what counts is their order). ctest starts the costliest entries
# first, a program's shards each costing their share, so that on two cores the long ones run
# beside the many short ones rather than after them; once a build folder has run its tests,
# ctest goes by its own timings. Programs not named take a few seconds to a minute.
set(PELLAK_TEST_COST_host_window_tests 800)
# Of which the browser engine's table of commands, on its two roads (run apart: cmake/Targets.cmake).
set(PELLAK_TEST_APART_COST_host_window_tests 420)
set(PELLAK_TEST_COST_journey_crawler 900)
set(PELLAK_TEST_COST_journey_tests 300)
set(PELLAK_TEST_COST_src_net_tests 42)
set(PELLAK_TEST_COST_standin_tests 40)
set(PELLAK_TEST_COST_src_account_tests 75)
set(PELLAK_TEST_COST_src_messages_tests 28)
set(PELLAK_TEST_COST_kit_foundation_tests 28)
