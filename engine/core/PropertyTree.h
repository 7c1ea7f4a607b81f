#pragma once
// The whole in-memory property tree: values, vectors, nodes and their readers.

#include "core/AbstractProperty.h"
#include "core/PropertyNode.h"
#include "core/PropertyValue.h"
#include "core/PropertyVector.h"
