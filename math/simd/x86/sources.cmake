set(family_sources
    family.cpp
    transform.cpp
    normalize.cpp
)
