set(family_sources
    family.cpp
    normalize.cpp
    geometry.cpp
    rotation.cpp
    sincos.cpp
)
