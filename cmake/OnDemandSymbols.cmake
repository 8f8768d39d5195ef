# cmake -DNM=... -DLIBRARY=... -DDOORS=a;b -DCALLERS=a;b -P OnDemandSymbols.cmake
#
# Fails, naming them, when the callers (the kit's libraries) call a function of LIBRARY (a library
# the app opens on demand) that none of the DOORS (the objects of src/main/OnDemandLibraries.cpp and
# its neighbours) defines: the executable would name the library again and every launch load it,
# or, where the door's name no longer matches the caller's (a door written by hand for another
# version of the library), the call would skip the door.

foreach(_input NM LIBRARY DOORS CALLERS)
    if(NOT DEFINED ${_input})
        message(FATAL_ERROR "OnDemandSymbols.cmake needs ${_input}")
    endif()
endforeach()

# The names nm lists with the options, one a line (nm's last column).
function(_names out)
    execute_process(COMMAND ${NM} ${ARGN} OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors
        RESULT_VARIABLE _result)
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "${NM} ${ARGN}: ${_errors}")
    endif()
    string(REGEX MATCHALL "[^ \n]+\n" _lines "${_listing}")
    set(_found "")
    foreach(_line ${_lines})
        string(STRIP "${_line}" _name)
        # The version of a shared library's symbol (name@@VERSION) is not part of its name.
        string(REGEX REPLACE "@.*$" "" _name "${_name}")
        list(APPEND _found "${_name}")
    endforeach()
    list(REMOVE_DUPLICATES _found)
    set(${out} "${_found}" PARENT_SCOPE)
endfunction()

_names(_offered -D --defined-only ${LIBRARY})
set(_called "")
foreach(_caller ${CALLERS})
    if(_caller MATCHES "\\.so")
        _names(_names_of -D --undefined-only ${_caller})
    else()
        _names(_names_of --undefined-only ${_caller})
    endif()
    list(APPEND _called ${_names_of})
endforeach()
set(_doors "")
foreach(_door ${DOORS})
    _names(_names_of --defined-only ${_door})
    list(APPEND _doors ${_names_of})
endforeach()

list(REMOVE_DUPLICATES _called)
set(_missing "")
foreach(_name ${_called})
    list(FIND _offered "${_name}" _in_library)
    if(_in_library GREATER -1)
        list(FIND _doors "${_name}" _in_doors)
        if(_in_doors EQUAL -1)
            list(APPEND _missing "${_name}")
        endif()
    endif()
endforeach()

if(_missing)
    list(JOIN _missing "\n  " _shown)
    message(FATAL_ERROR "called in ${LIBRARY} without a door of the app's own:\n  ${_shown}")
endif()
list(LENGTH _doors _door_count)
message(STATUS "every call into ${LIBRARY} goes through the app's doors")
