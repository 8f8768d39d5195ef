# What a whole run of each costly test program takes, in processor seconds under the sanitizers
# (measured on a busy machine; what counts is their order). ctest starts the costliest entries
# first, a program's shards each costing their share, so that on two cores the long ones run
# beside the many short ones rather than after them; once a build folder has run its tests,
# ctest goes by its own timings. Programs not named take a few seconds to a minute.
set(PELLAK_TEST_COST_host_window_tests 1100)
set(PELLAK_TEST_COST_journey_crawler 900)
set(PELLAK_TEST_COST_journey_tests 430)
set(PELLAK_TEST_COST_src_net_tests 120)
set(PELLAK_TEST_COST_standin_tests 90)
set(PELLAK_TEST_COST_src_account_tests 70)
set(PELLAK_TEST_COST_src_messages_tests 60)
set(PELLAK_TEST_COST_kit_foundation_tests 50)
