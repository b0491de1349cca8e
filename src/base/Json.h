#pragma once

// Lenient readers of server replies over nlohmann-json.
